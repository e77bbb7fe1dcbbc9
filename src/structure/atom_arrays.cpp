/*
 * Builds a structure from parallel per-atom arrays in one pass, opening a residue wherever the
 * number, name or chain differs from the previous atom's. The array lengths are checked before the
 * structure is cleared, so a mismatch throws and leaves it as it was. The typer has to be told of
 * a new residue before it types that residue's atoms.
 */
#include "pairscore/structure/atom_arrays.h"

#include <cstring>
#include <stdexcept>

#include "residue_typer.h"
#include "pairscore/io/library_errors.h"

namespace pairscore {

void structure_from_atoms(const AtomArrays& atoms, Structure& structure) {
  const std::size_t n = atoms.atom_names.size();
  if (atoms.residue_names.size() != n || atoms.residue_numbers.size() != n)
    throw ArgumentError("residue_names, atom_names and residue_index must have one entry per atom (" +
                                std::to_string(atoms.residue_names.size()) + ", " + std::to_string(n) + " and " +
                                std::to_string(atoms.residue_numbers.size()) + " given)");
  if (!atoms.chains.empty() && atoms.chains.size() != n)
    throw ArgumentError("chains must have one entry per atom (" + std::to_string(atoms.chains.size()) +
                                " given for " + std::to_string(n) + " atoms)");
  auto chain_of = [&](std::size_t k) { return atoms.chains.empty() ? std::string_view() : std::string_view(atoms.chains[k]); };
  structure.clear();
  ResidueTyper typer(Log::quiet(), atoms.aliases);
  for (std::size_t k = 0; k < n; ++k) {
    const std::string& residue = atoms.residue_names[k];
    // Only neighbours are compared: numbers 5, 5, 6, 5 give three residues.
    if (k == 0 || atoms.residue_numbers[k] != atoms.residue_numbers[k - 1] || residue != atoms.residue_names[k - 1] ||
        chain_of(k) != chain_of(k - 1)) {
      structure.add_residue(residue, chain_of(k), std::to_string(atoms.residue_numbers[k]), "");
      typer.begin_residue(residue);
    }
    const AtomType type = typer.type(atoms.atom_names[k]);
    // The atom is dropped, but its residue stays, even if it ends up with no atoms.
    if (type < 0) continue;
    std::array<double, 3> xyz;
    // Strides count bytes: with packed rows of three doubles (24 and 8), atom 2's y is at byte 56.
    const char* row = atoms.xyz + static_cast<std::ptrdiff_t>(k) * atoms.row_stride;
    for (int axis = 0; axis < 3; ++axis) std::memcpy(&xyz[axis], row + axis * atoms.axis_stride, sizeof(double));
    structure.add_atom(type, atoms.atom_names[k], xyz);
  }
  structure.aliased_residues = typer.aliased_residues();
}

}  // namespace pairscore
