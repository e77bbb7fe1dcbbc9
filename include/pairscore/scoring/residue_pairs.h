#pragma once
#include <cstdint>
#include <vector>

namespace pairscore {

// A structure's energy split over pairs of residues: for every pair of
// residues a <= b with at least one scored pair of atoms between them (a ==
// b: a residue's own terms, burial), the sum of the same entries that the
// total adds up, each cell added in pair order; they add up to the total, up
// to the rounding of another order of summation. With the number of pairs of
// scored atoms between them closer than ContactDistance.
struct ResiduePairs {
  struct Pair {
    int a = 0, b = 0;  // residues, a <= b
    double energy = 0;
    std::int64_t contacts = 0;
  };
  std::vector<Pair> pairs;  // ordered by a, then b
};

}  // namespace pairscore
