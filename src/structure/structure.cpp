/*
 * Holds one model as parallel arrays, one entry per atom or per residue, tied together by the
 * residue index stored with an atom. A reader clears the model, then adds a residue followed by
 * that residue's atoms, so the order of calls decides which residue an atom belongs to. The name
 * helpers trim blanks at both ends before they compare.
 */
#include "pairscore/structure/structure.h"

#include <algorithm>

namespace pairscore {

bool is_water(std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name == "HOH" || name == "WAT" || name == "DOD" || name == "H2O";
}

// A linear scan that keeps names in the order first seen: " MG" with 1 and then "MG " with 2 leave
// one entry, MG with 3.
void count_name(NameCounts& counts, std::string_view name, int n) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  for (auto& [seen, total] : counts)
    if (seen == name) {
      total += n;
      return;
    }
  counts.emplace_back(std::string(name), n);
}

std::vector<bool> Structure::residues_with_atoms() const {
  std::vector<bool> with_atoms(static_cast<std::size_t>(nresidues), false);
  for (int a = 0; a < natoms; ++a) with_atoms[static_cast<std::size_t>(atom_residue[a])] = true;
  return with_atoms;
}

void Structure::clear() {
  atom_residue.clear();
  atom_type.clear();
  atom_name.clear();
  atom_xyz.clear();
  residue_name.clear();
  residue_chain.clear();
  residue_number.clear();
  residue_insertion.clear();
  natoms = 0;
  nresidues = 0;
  model_number = 1;
  alternates_skipped = 0;
  hetero_residues.clear();
  hetero_xyz.clear();
  aliased_residues = 0;
  file_models = 0;
  records.clear();
  reserve(MaxAtoms, MaxResidues);
}

void Structure::reserve(int atoms, int residues) {
  // A negative count becomes 0 here; cast straight to size_t it would ask for an enormous capacity
  // and throw.
  const auto atom_room = static_cast<std::size_t>(std::max(atoms, 0));
  const auto residue_room = static_cast<std::size_t>(std::max(residues, 0));
  atom_residue.reserve(atom_room);
  atom_type.reserve(atom_room);
  atom_name.reserve(atom_room);
  atom_xyz.reserve(atom_room);
  residue_name.reserve(residue_room);
  residue_chain.reserve(residue_room);
  residue_number.reserve(residue_room);
  residue_insertion.reserve(residue_room);
}

void Structure::add_residue(std::string_view name, std::string_view chain, std::string_view number,
                            std::string_view insertion) {
  residue_name.emplace_back(name);
  residue_chain.emplace_back(chain);
  residue_number.emplace_back(number);
  residue_insertion.emplace_back(insertion);
  ++nresidues;
}

void Structure::add_atom(AtomType type, std::string_view name, const std::array<double, 3>& xyz) {
  // Needs an earlier add_residue: the index must be at least 0, since residues_with_atoms uses it
  // as a subscript.
  atom_residue.push_back(nresidues - 1);
  atom_type.push_back(type);
  atom_name.emplace_back(name);
  atom_xyz.push_back(xyz);
  ++natoms;
}

int Structure::residues_scored() const {
  int scored = 0;
  for (bool has_atom : residues_with_atoms()) scored += has_atom;
  return scored;
}

}  // namespace pairscore
