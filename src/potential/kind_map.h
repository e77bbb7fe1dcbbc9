#pragma once
#include <string>
#include <string_view>

#include "chemistry/residue_table.h"

namespace pairscore {

// An atom kind, numbered in the order the atom-kind map starts them; -1 means none.
using AtomKind = int;

constexpr int MaxKinds = 167;

struct KindMapTable {
  AtomKind kind_of_type[AtomTypeCount] = {};
  int nkind = 0;
  int npolar = 0;
};

extern KindMapTable KindMap;

// Reads "amino.dat" from the data directory into KindMap. Throws StartupStop
// when the file cannot be read or starts more than MaxKinds kinds.
void load_kind_map();

// The same from a file already in memory; `path` names it in messages.
void parse_kind_map(std::string_view bytes, const std::string& path, KindMapTable& map);

}  // namespace pairscore
