#pragma once
// Potentials for the tests: kinds and energies at random, and the shipped one.
#include <random>

#include "pairscore/io/file_bytes.h"
#include "pairscore/potential/kind_map.h"
#include "pairscore/potential/pair_potential.h"

namespace pairscore::testing {

// Kinds and energies at random: each atom type gets one of `nkind` kinds, and
// every entry of those kinds an energy in [-0.05, 0.1).
struct RandomTables {
  KindMapTable kinds;
  PairPotentialTable potential;
  RandomTables(std::mt19937_64& random, int nkind) {
    kinds.nkind = nkind;
    for (int t = 0; t < AtomTypeCount; ++t) kinds.kind_of_type[t] = static_cast<int>(random() % nkind);
    std::uniform_real_distribution<float> energy(-0.05f, 0.1f);
    for (int i = 0; i < nkind; ++i)
      for (int j = 0; j < nkind; ++j)
        for (int b = 0; b < DistanceBinCount; ++b) potential.at(i, j, b) = energy(random);
  }
};

// The map and counts of the default potential in data/, parsed; false when
// the files cannot be read.
inline bool parse_shipped_potential(KindMapTable& kinds, PairCountTable& counts) {
  const std::string dir = PAIRSCORE_DATA_DIR;
  auto kinds_text = read_file_bytes(dir + "/amino.dat");
  auto counts_text = read_file_bytes(dir + "/kivex.1");
  if (!kinds_text || !counts_text) return false;
  parse_kind_map(*kinds_text, "amino.dat", kinds);
  parse_pair_counts(*counts_text, "kivex.1", kinds.nkind, counts);
  return true;
}

}  // namespace pairscore::testing
