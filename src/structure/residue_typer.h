#pragma once
#include <string>
#include <string_view>

#include "pairscore/chemistry/residue_table.h"
#include "pairscore/io/log.h"

namespace pairscore {

// Types the atoms of a structure residue by residue, with exactly the results
// and verbose reports of lookup_atom_type(residue name, atom name) for each
// atom, but looking the residue up once per residue.
class ResidueTyper {
 public:
  explicit ResidueTyper(const Log& log) : log_(log) {}

  void begin_residue(std::string_view residue_name) {
    name_.assign(residue_name);
    index_ = find_residue(residue_name);
  }
  AtomType type(std::string_view atom_name) const {
    const AtomType type = index_ < 0 ? -1 : find_atom_type(index_, atom_name);
    if (type < 0 && log_.verbose()) lookup_atom_type(name_, atom_name, log_);  // for its report
    return type;
  }

 private:
  Log log_;
  std::string name_;
  int index_ = -1;
};

}  // namespace pairscore
