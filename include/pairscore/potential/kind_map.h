#pragma once
#include <string>
#include <string_view>

#include "pairscore/chemistry/residue_table.h"
#include "pairscore/io/log.h"

namespace pairscore {

// An atom kind, numbered in the order the atom-kind map starts them; -1 means none.
using AtomKind = int;
constexpr int MaxKinds = 167;

// The atom-kind map: the kind of every atom type (0 for a type the map does
// not name), the number of kinds, and how many of them are polar.
struct KindMapTable {
  AtomKind kind_of_type[AtomTypeCount] = {};
  int nkind = 0;
  int npolar = 0;
};

// Reads an atom-kind map ("amino.dat") from its text; `path` names it in
// messages. Throws PotentialError when it starts more than MaxKinds kinds.
void parse_kind_map(std::string_view bytes, const std::string& path, KindMapTable& map, const Log& log = {});

// Reads the atom-kind map at `path`; throws PotentialError (CannotOpen) when
// the file cannot be read.
KindMapTable read_kind_map(const std::string& path, const Log& log = {});

}  // namespace pairscore
