#include "chemistry/residue_table.h"

#include <cstdio>

#include "driver/settings.h"

namespace pairscore {

const char* const ResidueNames[ResidueCount] = {"ALA", "CYS", "ASP", "GLU", "PHE", "GLY", "HIS",
                                                "ILE", "LYS", "LEU", "MET", "ASN", "PRO", "GLN",
                                                "ARG", "SER", "THR", "VAL", "TRP", "TYR"};

std::vector<ResidueEntry> ResidueTable;
int next_atom_type = 0;

namespace {

// Side-chain atoms beyond CB, in table order, for each residue of ResidueNames.
const std::vector<const char*> SideChains[ResidueCount] = {
    {},                                                                      // ALA
    {"SG"},                                                                  // CYS
    {"CG", "OD1", "OD2"},                                                    // ASP
    {"CG", "CD", "OE1", "OE2"},                                              // GLU
    {"CG", "CD1", "CD2", "CE1", "CE2", "CZ"},                                // PHE
    {},                                                                      // GLY
    {"CG", "ND1", "CD2", "CE1", "NE2"},                                      // HIS
    {"CG1", "CG2", "CD1"},                                                   // ILE
    {"CG", "CD", "CE", "NZ"},                                                // LYS
    {"CG", "CD1", "CD2"},                                                    // LEU
    {"CG", "SD", "CE"},                                                      // MET
    {"CG", "OD1", "ND2"},                                                    // ASN
    {"CG", "CD"},                                                            // PRO
    {"CG", "CD", "OE1", "NE2"},                                              // GLN
    {"CG", "CD", "NE", "CZ", "NH1", "NH2"},                                  // ARG
    {"OG"},                                                                  // SER
    {"OG1", "CG2"},                                                          // THR
    {"CG1", "CG2"},                                                          // VAL
    {"CG", "CD1", "CD2", "NE1", "CE2", "CE3", "CZ2", "CZ3", "CH2"},          // TRP
    {"CG", "CD1", "CD2", "CE1", "CE2", "CZ", "OH"},                          // TYR
};

void add_atom(ResidueEntry& residue, const char* name) {
  residue.atoms.push_back(ResidueAtom{next_atom_type, name});
  ++next_atom_type;
}

}  // namespace

void build_residue_table() {
  if (!ResidueTable.empty()) return;
  ResidueTable.reserve(ResidueCount);
  for (int i = 0; i < ResidueCount; ++i) {
    ResidueEntry& residue = ResidueTable.emplace_back(ResidueEntry{i, ResidueNames[i], {}});
    for (const char* backbone : {"N", "CA", "C", "O"}) add_atom(residue, backbone);
    if (residue.name != "GLY") add_atom(residue, "CB");
    for (const char* side : SideChains[i]) add_atom(residue, side);
  }
}

int find_residue(std::string_view residue_name) {
  if (residue_name == "HSD" || residue_name == "HSE") residue_name = "HIS";
  for (int i = 0; i < ResidueCount; ++i)
    if (residue_name == ResidueNames[i]) return i;
  return -1;
}

AtomType find_atom_type(int residue_index, std::string_view atom_name) {
  // Names of a few letters, compared in line: a library call per comparison
  // costs more than the comparison.
  for (const ResidueAtom& atom : ResidueTable[residue_index].atoms) {
    if (atom.name.size() != atom_name.size()) continue;
    std::size_t k = 0;
    while (k < atom_name.size() && atom.name[k] == atom_name[k]) ++k;
    if (k == atom_name.size()) return atom.type;
  }
  return -1;
}

int lookup_residue(std::string_view residue_name) {
  int index = find_residue(residue_name);
  if (index < 0 && Verbosity > 0)
    std::fprintf(stderr, "Unrecognized residue name: %.*s\n", static_cast<int>(residue_name.size()),
                 residue_name.data());
  return index;
}

AtomType lookup_atom_type(std::string_view residue_name, std::string_view atom_name) {
  int residue = lookup_residue(residue_name);
  if (residue < 0) return -1;
  AtomType type = find_atom_type(residue, atom_name);
  if (type < 0 && Verbosity > 0)
    std::fprintf(stderr, "Unkown atom: %.*s %.*s\n", static_cast<int>(residue_name.size()),
                 residue_name.data(), static_cast<int>(atom_name.size()), atom_name.data());
  return type;
}

}  // namespace pairscore
