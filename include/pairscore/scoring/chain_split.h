#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pairscore/potential/distance_bins.h"
#include "pairscore/structure/structure.h"

namespace pairscore {

// A structure's energy split by chain, the chains in the order they first
// appear (a chain is a residue's chain identifier). The same pairs and
// entries that the total adds up: all entries add up to the total, up to
// the rounding of another order of summation. Only the pairs of chains with
// a scored pair between them (or within one chain) are kept, so that a
// structure of many chains takes memory in proportion to its atoms and
// those pairs, not to the square of its chains.
struct ChainEnergies {
  // One pair of chains a <= b (a == b: within chain a) with a scored pair:
  // the energy of its pairs, added up in pair order, and their number.
  struct Cell {
    std::int64_t a = 0, b = 0;
    double energy = 0;
    std::int64_t pairs = 0;
  };
  std::vector<std::string> chains;
  std::vector<Cell> cells;  // ordered by a, then b

  std::int64_t size() const { return static_cast<std::int64_t>(chains.size()); }
  // The cell of chains a and b, in either order; null when they have no scored pair.
  const Cell* find(std::int64_t a, std::int64_t b) const;
  // The energy between chains a and b, in either order (0 without a scored pair).
  double between(std::int64_t a, std::int64_t b) const {
    const Cell* cell = find(a, b);
    return cell ? cell->energy : 0.0;
  }
  std::int64_t pairs_between(std::int64_t a, std::int64_t b) const {
    const Cell* cell = find(a, b);
    return cell ? cell->pairs : 0;
  }
};

// Atoms closer than this across an interface are in contact.
constexpr double ContactDistance = 5.0;
// A pair is a contact exactly when its distance bin is below this one (the
// bin is the whole part of twice the distance, and doubling is exact).
constexpr int ContactBins = static_cast<int>(ContactDistance / BinWidth);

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

// Reads "A,B:C"; throws ArgumentError (a std::invalid_argument) for another
// shape, an empty chain, or a chain named twice.
InterfaceSides parse_interface_sides(std::string_view text);

// One chain against another, for every pair of chains of `split` with a
// scored pair between them, in the order of the split's chains.
std::vector<InterfaceSides> chain_pairs_in_contact(const ChainEnergies& split);

// The interfaces of every pair of chains with a scored pair between them,
// from one pass over the pairs: for each, exactly what Scorer::interface
// gives with the two chains as the two sides (the same sums, added in the
// same order), but with the residue energies of the two chains only.
struct ChainInterfaces {
  struct Pair {
    std::int64_t a = 0, b = 0;  // chain indices, a < b
    double energy = 0;
    long long scored_pairs = 0;
    long long contacts = 0;
    int residues_a = 0, residues_b = 0;
    // Residues of the two chains with a share of a crossing pair or a
    // contact, ascending: their half of each pair that crosses, and whether
    // they have a contact. Every other residue of the two chains has 0.
    struct Residue {
      int residue;
      double energy;
      bool in_contact;
    };
    std::vector<Residue> residues;
  };
  std::vector<std::string> chains;             // in the order they first appear
  std::vector<int> chain_of_residue;           // per residue of the structure
  std::vector<std::vector<int>> chain_residues;  // per chain, its residues ascending
  std::vector<Pair> pairs;                     // ordered by a, then b

  // The two chains of a pair as sides.
  InterfaceSides sides(const Pair& pair) const;

  // Every residue of the two chains of a pair, in file order, with its side
  // (0: chain a, 1: chain b), its interface energy and whether it has a
  // contact: what InterfaceEnergy::residue_energy and in_contact hold for the
  // residues of the sides.
  struct SideResidue {
    int residue;
    int side;
    double energy;
    bool in_contact = false;
  };
  std::vector<SideResidue> side_residues(const Pair& pair) const;
};

// The chains of a structure in the order they first appear, and each
// residue's among them.
struct ChainIndex {
  std::vector<std::string> chains;
  std::vector<int> of_residue;
};
ChainIndex index_chains(const Structure& structure);

}  // namespace pairscore
