#pragma once
#include <cstddef>
#include <span>
#include <string>

#include "pairscore/structure/structure.h"

namespace pairscore {

// Atoms held by another program, one entry per atom in the order a file
// would list them. The coordinates of atom k are at xyz + k * row_stride +
// axis * axis_stride (in bytes), so that arrays of any memory layout serve.
struct AtomArrays {
  std::span<const std::string> residue_names;
  std::span<const std::string> atom_names;
  std::span<const long long> residue_numbers;
  // The chain of each atom, or none (every atom in the chain "").
  std::span<const std::string> chains = {};
  const char* xyz = nullptr;
  std::ptrdiff_t row_stride = 3 * sizeof(double);
  std::ptrdiff_t axis_stride = sizeof(double);
  // Read the residue names of ResidueAliases as their standard residues.
  bool aliases = false;
};

// The structure a file of these atoms gives: a residue begins where the
// chain, the residue number or the residue name changes, each atom is typed by its
// residue's name and its own, and atoms that the residue table does not list
// are left out (names taken whole, as mmCIF gives them). Throws
// ArgumentError (a std::invalid_argument) when the arrays do not have one entry per atom.
void structure_from_atoms(const AtomArrays& atoms, Structure& structure);

}  // namespace pairscore
