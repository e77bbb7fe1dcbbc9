#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "pairscore/structure/structure.h"

namespace pairscore {

// A structure's energy split by chain, the chains in the order they first
// appear (a chain is a residue's chain identifier). The same pairs and
// entries that the total adds up: all entries add up to the total, up to
// the rounding of another order of summation.
struct ChainEnergies {
  std::vector<std::string> chains;
  // [a * chains + b] for a <= b: the energy of the pairs between chains a and b
  // (a == b: within chain a), each cell added up in pair order; 0 for a > b.
  std::vector<double> energy;
  // The number of scored pairs, laid out the same way.
  std::vector<long long> pairs;

  int size() const { return static_cast<int>(chains.size()); }
  // The energy between chains a and b, in either order.
  double between(int a, int b) const {
    return a <= b ? energy[static_cast<std::size_t>(a * size() + b)] : between(b, a);
  }
  long long pairs_between(int a, int b) const {
    return a <= b ? pairs[static_cast<std::size_t>(a * size() + b)] : pairs_between(b, a);
  }
};

// Atoms closer than this across an interface are in contact.
constexpr double ContactDistance = 5.0;

// The interface between two sides of a structure: sides given residue by
// residue (0 or 1, -1 for a residue on neither side).
struct InterfaceEnergy {
  // The pairs with one atom on each side: their energy, added up in pair
  // order, and their number.
  double energy = 0;
  long long scored_pairs = 0;
  // Pairs of scored atoms, one on each side, closer than ContactDistance.
  long long contacts = 0;
  // The residues of each side with at least one such contact.
  int residues_a = 0, residues_b = 0;
  // Per residue of the structure: its half of each pair that crosses, and
  // whether it has a contact.
  std::vector<double> residue_energy;
  std::vector<bool> in_contact;
};

// Two sides of an interface, each a list of chain identifiers: "A,B:C" is
// chains A and B against chain C.
struct InterfaceSides {
  std::vector<std::string> chains[2];

  // "A,B" and "C".
  std::string label(int side) const;
  // Per residue of the structure: 0 or 1, or -1 for a residue of neither side.
  std::vector<int> of_residues(const Structure& structure) const;
  // The chains named that the structure lacks, "" when none ("D,E").
  std::string missing_in(const Structure& structure) const;
};

// Reads "A,B:C"; throws std::invalid_argument for another shape, an empty
// chain, or a chain named twice.
InterfaceSides parse_interface_sides(std::string_view text);

// One chain against another, for every pair of chains of `split` with a
// scored pair between them, in the order of the split's chains.
std::vector<InterfaceSides> chain_pairs_in_contact(const ChainEnergies& split);

}  // namespace pairscore
