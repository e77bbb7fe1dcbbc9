#pragma once
#include <string>
#include <string_view>

#include "pairscore/chemistry/residue_aliases.h"
#include "pairscore/chemistry/residue_table.h"
#include "pairscore/io/log.h"

namespace pairscore {

// Types the atoms of a structure residue by residue, with exactly the results
// and verbose reports of lookup_atom_type(residue name, atom name) for each
// atom, but looking the residue up once per residue. With `aliases`, the
// residue names of ResidueAliases are read as their standard residues, with
// their atom names (MSE SE as SD, ILE CD as CD1).
class ResidueTyper {
 public:
  explicit ResidueTyper(const Log& log, bool aliases = false) : log_(log), aliases_(aliases) {}

  // Returns whether the residue is read through an alias.
  bool begin_residue(std::string_view residue_name) {
    name_.assign(residue_name);
    const int standard = find_residue(residue_name);
    index_ = standard >= 0 || !aliases_ ? standard : find_residue_or_alias(residue_name, aliases_);
    aliased_ = standard < 0 && index_ >= 0;
    aliased_residues_ += aliased_;
    return aliased_;
  }
  AtomType type(std::string_view atom_name) { return type(atom_name, name_key(atom_name)); }
  // The same with the key of the name, name_key(atom_name), found already.
  AtomType type(std::string_view atom_name, NameKey key) {
    const std::string_view standard = aliases_ ? standard_atom_name_of(name_, atom_name) : atom_name;
    if (standard.data() != atom_name.data()) key = name_key(standard);
    const AtomType type = index_ < 0 ? -1 : find_atom_type_by_key(index_, key);
    if (type < 0 && log_.verbose()) lookup_atom_type(name_, standard, log_);  // for its report
    // A standard residue with an atom of an alias's name (ILE CD) is read
    // through an alias too.
    if (type >= 0 && aliases_ && !aliased_ && standard != atom_name) {
      aliased_ = true;
      ++aliased_residues_;
    }
    return type;
  }
  // The residues begun so far that were read through an alias, by their
  // name or by the name of an atom.
  int aliased_residues() const { return aliased_residues_; }

 private:
  Log log_;
  bool aliases_;
  bool aliased_ = false;
  int aliased_residues_ = 0;
  std::string name_;
  int index_ = -1;
};

}  // namespace pairscore
