/*
 * Finds residues and atoms by name, comparing names packed into NameKey numbers instead of
 * strings. The keys of the whole table are worked out at compile time, and the find functions
 * search them in a straight line. The lookup functions wrap the find functions and report a name
 * that is not found when the log is verbose. A result of -1 means not found throughout, and a
 * residue index has to be checked for it before it is used to look for an atom.
 */
#include "pairscore/chemistry/residue_table.h"

#include "pairscore/chemistry/residue_aliases.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace pairscore {

namespace {

struct NameKeys {
  std::array<NameKey, ResidueCount> residues{};
  // Slots past a residue's atom_count hold no name; searches stop at atom_count and do not read
  // them.
  std::array<std::array<NameKey, MaxResidueAtoms>, ResidueCount> atoms{};
  // HSD and HSE, each with the key of the residue it is read as.
  std::array<std::pair<NameKey, NameKey>, HistidineNames.size()> histidines{};
};

constexpr NameKeys name_keys() {
  NameKeys keys;
  for (const ResidueEntry& residue : ResidueTable) {
    // Stored under the residue's own index, so the place where find_residue finds a key is the
    // index it returns.
    keys.residues[static_cast<std::size_t>(residue.index)] = name_key(residue.name);
    for (int k = 0; k < residue.atom_count; ++k)
      keys.atoms[static_cast<std::size_t>(residue.index)][static_cast<std::size_t>(k)] = name_key(residue.atom(k).name);
  }
  for (std::size_t k = 0; k < HistidineNames.size(); ++k)
    keys.histidines[k] = {name_key(HistidineNames[k].name), name_key(HistidineNames[k].standard)};
  return keys;
}
// Being constexpr, the keys exist before any code runs and do not depend on the order in which
// globals are set up.
constexpr NameKeys Keys = name_keys();

constexpr bool names_fit_keys() {
  for (const ResidueEntry& residue : ResidueTable) {
    if (residue.name.size() > LongestKeyName) return false;
    for (const ResidueAtom& atom : residue)
      if (atom.name.size() > LongestKeyName) return false;
  }
  for (const ResidueAlias& histidine : HistidineNames)
    if (histidine.name.size() > LongestKeyName) return false;
  return true;
}
static_assert(names_fit_keys(), "every name compared by key fits in one");

}  // namespace

// Names compared as numbers: no name of more than four characters is in the
// table, and a library call per comparison would cost more than the search.
int find_residue(std::string_view residue_name) {
  // Refused before a key is made, since keys are only meant for names up to this length.
  if (residue_name.size() > LongestKeyName) return -1;
  NameKey key = name_key(residue_name);
  // Swaps the key for that of the standard residue, so "HSD" is then found as HIS by the ordinary
  // search.
  for (const auto& [histidine, standard] : Keys.histidines)
    if (key == histidine) key = standard;
  for (int i = 0; i < ResidueCount; ++i)
    if (key == Keys.residues[static_cast<std::size_t>(i)]) return i;
  return -1;
}

AtomType find_atom_type(int residue_index, std::string_view atom_name) {
  return find_atom_type_by_key(residue_index, name_key(atom_name));
}

// residue_index has to be from 0 to ResidueCount - 1, as it is used unchecked. The position in
// keys is also the atom's position in the residue's table entry, which gives the type.
AtomType find_atom_type_by_key(int residue_index, NameKey key) {
  const ResidueEntry& residue = ResidueTable[static_cast<std::size_t>(residue_index)];
  const auto& keys = Keys.atoms[static_cast<std::size_t>(residue_index)];
  for (int k = 0; k < residue.atom_count; ++k)
    if (keys[static_cast<std::size_t>(k)] == key) return residue.atom(k).type;
  return -1;
}

int lookup_residue(std::string_view residue_name, const Log& log) {
  int index = find_residue(residue_name);
  // The name is printed with its length because a string_view need not end in a zero.
  if (index < 0 && log.verbose())
    log.write("Unrecognized residue name: %.*s\n", static_cast<int>(residue_name.size()), residue_name.data());
  return index;
}

AtomType lookup_atom_type(std::string_view residue_name, std::string_view atom_name, const Log& log) {
  int residue = lookup_residue(residue_name, log);
  // lookup_residue has already reported the name, so an unknown residue gives one line and not a
  // second one for the atom.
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
