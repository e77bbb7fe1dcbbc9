#include "pairscore/chemistry/residue_table.h"

#include "pairscore/chemistry/residue_aliases.h"

namespace pairscore {

int find_residue(std::string_view residue_name) {
  for (const ResidueAlias& histidine : HistidineNames)
    if (residue_name == histidine.name) residue_name = histidine.standard;
  for (int i = 0; i < ResidueCount; ++i)
    if (residue_name == ResidueNames[static_cast<std::size_t>(i)]) return i;
  return -1;
}

AtomType find_atom_type(int residue_index, std::string_view atom_name) {
  // Names of a few letters, compared in line: a library call per comparison
  // costs more than the comparison.
  for (const ResidueAtom& atom : ResidueTable[static_cast<std::size_t>(residue_index)]) {
    if (atom.name.size() != atom_name.size()) continue;
    std::size_t k = 0;
    while (k < atom_name.size() && atom.name[k] == atom_name[k]) ++k;
    if (k == atom_name.size()) return atom.type;
  }
  return -1;
}

int lookup_residue(std::string_view residue_name, const Log& log) {
  int index = find_residue(residue_name);
  if (index < 0 && log.verbose())
    log.write("Unrecognized residue name: %.*s\n", static_cast<int>(residue_name.size()), residue_name.data());
  return index;
}

AtomType lookup_atom_type(std::string_view residue_name, std::string_view atom_name, const Log& log) {
  int residue = lookup_residue(residue_name, log);
  if (residue < 0) return -1;
  AtomType type = find_atom_type(residue, atom_name);
  if (type < 0 && log.verbose())
    // "Unkown" as the line has always been written: scripts that read the
    // diagnostics match it so.
    log.write("Unkown atom: %.*s %.*s\n", static_cast<int>(residue_name.size()), residue_name.data(),
              static_cast<int>(atom_name.size()), atom_name.data());
  return type;
}

}  // namespace pairscore
