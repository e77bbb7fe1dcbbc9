#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace pairscore {

// One heavy atom of one standard residue, 0..166; -1 means none.
using AtomType = int;

constexpr int ResidueCount = 20;
constexpr int AtomTypeCount = 167;
extern const char* const ResidueNames[ResidueCount];

struct ResidueAtom {
  AtomType type;
  std::string name;
};

struct ResidueEntry {
  int index;
  std::string name;
  std::vector<ResidueAtom> atoms;
};

extern std::vector<ResidueEntry> ResidueTable;
extern int next_atom_type;

// Fills ResidueTable once; later calls change nothing.
void build_residue_table();

// Residue index 0..19, or -1 (reported when verbose). "HSD" and "HSE" are HIS.
int lookup_residue(std::string_view residue_name);

// AtomType of the named atom of the named residue, or -1 (reported when verbose).
AtomType lookup_atom_type(std::string_view residue_name, std::string_view atom_name);

// The same lookups without any report, for callers that report on their own.
int find_residue(std::string_view residue_name);
AtomType find_atom_type(int residue_index, std::string_view atom_name);

}  // namespace pairscore
