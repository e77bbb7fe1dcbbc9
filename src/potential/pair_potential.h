#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "io/page_array.h"
#include "potential/kind_map.h"

namespace pairscore {

constexpr int DistanceBinCount = 30;
constexpr int ReferenceBin = DistanceBinCount - 1;

// Observed pair counts [first kind][second kind][bin] for nkind kinds, as read
// from the pair-count file (never symmetrized in place, so that the potential
// can be rebuilt either way).
struct PairCountTable {
  int nkind = 0;
  PageArray<double> counts;
  double& at(int i, int j, int b) { return counts[(static_cast<std::size_t>(i) * nkind + j) * DistanceBinCount + b]; }
  double at(int i, int j, int b) const {
    return counts[(static_cast<std::size_t>(i) * nkind + j) * DistanceBinCount + b];
  }
};

// Single-precision energies [first kind][second kind][bin], MaxKinds x MaxKinds x 30.
struct PairPotentialTable {
  PageArray<float> energy{static_cast<std::size_t>(MaxKinds) * MaxKinds * DistanceBinCount};
  static std::size_t offset(int i, int j, int b) {
    return (static_cast<std::size_t>(i) * MaxKinds + j) * DistanceBinCount + b;
  }
  float at(int i, int j, int b) const { return energy[offset(i, j, b)]; }
};

extern PairCountTable PairCounts;
extern PairPotentialTable PairPotential;

// -0.01 ln(N / ((r_b / 14.75)^1.61 N_ref)) capped at 0.1, and 0.1 for N = 0.
double pair_energy(double count, double reference_count, int bin);

// Reads "kivex.1" for KindMap.nkind kinds and builds PairPotential with the
// current Symmetrize. Throws StartupStop on an unreadable or malformed file.
void load_pair_potential();

// The reading alone, from a file in memory; `path` names it in messages.
void parse_pair_counts(std::string_view bytes, const std::string& path, int nkind, PairCountTable& counts);

// Energies from counts, with the two orders of each kind pair pooled or not.
void build_pair_potential(const PairCountTable& counts, bool symmetrize, PairPotentialTable& potential);

}  // namespace pairscore
