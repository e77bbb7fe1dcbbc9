#pragma once
#include <array>
#include <string>
#include <string_view>

#include "pairscore/chemistry/residue_table.h"

namespace pairscore {

struct ResidueAlias {
  std::string_view name;
  std::string_view standard;
};

// Two histidine names that are read as HIS always, by every lookup; a
// residue keeps its own name.
inline constexpr std::array<ResidueAlias, 2> HistidineNames = {{{"HSD", "HIS"}, {"HSE", "HIS"}}};

// Residue names that molecular-dynamics packages write for protonation
// states and disulfides, and selenomethionine, read as the standard residue
// when a reader is asked to (never by default).
inline constexpr std::array<ResidueAlias, 10> ResidueAliases = {{{"MSE", "MET"},
                                                                  {"HID", "HIS"},
                                                                  {"HIE", "HIS"},
                                                                  {"HIP", "HIS"},
                                                                  {"HSP", "HIS"},
                                                                  {"CYX", "CYS"},
                                                                  {"CYM", "CYS"},
                                                                  {"ASH", "ASP"},
                                                                  {"GLH", "GLU"},
                                                                  {"LYN", "LYS"}}};

// The standard residue an alias stands for, or "" for a name that is not one.
inline constexpr std::string_view standard_name_of(std::string_view name) {
  for (const ResidueAlias& alias : ResidueAliases)
    if (alias.name == name) return alias.standard;
  return {};
}

// The residue index 0..19 of a name, or with `aliases` of the standard
// residue an alias stands for; -1 for neither.
inline int find_residue_or_alias(std::string_view name, bool aliases) {
  const int index = find_residue(name);
  if (index >= 0 || !aliases) return index;
  const std::string_view standard = standard_name_of(name);
  return standard.empty() ? -1 : find_residue(standard);
}

// How the aliases read, for help texts: "MSE as MET, HID/HIE/HIP/HSP as HIS,
// CYX/CYM as CYS, ..., LYN as LYS and ILE CD as CD1".
inline std::string aliases_text() {
  std::string text;
  for (std::size_t k = 0; k < ResidueAliases.size(); ++k) {
    const ResidueAlias& alias = ResidueAliases[k];
    const bool first_of_its_standard = k == 0 || ResidueAliases[k - 1].standard != alias.standard;
    const bool last_of_its_standard = k + 1 == ResidueAliases.size() || ResidueAliases[k + 1].standard != alias.standard;
    if (first_of_its_standard && !text.empty()) text += ", ";
    if (!first_of_its_standard) text += "/";
    text += alias.name;
    if (last_of_its_standard) (text += " as ") += alias.standard;
  }
  return text + " and ILE CD as CD1";
}

// The atom name an alias's atom stands for: SE of MSE is SD of MET, and
// CHARMM's CD of ILE is CD1. Any other name stands for itself.
inline constexpr std::string_view standard_atom_name_of(std::string_view residue_name, std::string_view atom_name) {
  if (residue_name == "MSE" && atom_name == "SE") return "SD";
  if (standard_name_of(residue_name).empty() && residue_name == "ILE" && atom_name == "CD") return "CD1";
  return atom_name;
}

}  // namespace pairscore
