// The default potential in data/: it loads without a message and no kind pair
// scores -inf or NaN, pooled or not.
#include <cmath>

#include "pairscore/io/file_bytes.h"
#include "pairscore/potential/pair_potential.h"
#include "test_support.h"
#include "test_potentials.h"

namespace pairscore {
namespace {

TEST(ShippedPotential, LoadsCleanlyAndHasNoInfiniteEnergies) {
  KindMapTable kinds;
  PairCountTable counts;
  bool read = false;
  std::string err = testing::stderr_of([&] { read = testing::parse_shipped_potential(kinds, counts); });
  ASSERT_TRUE(read);
  EXPECT_EQ(err, "");
  EXPECT_GT(kinds.nkind, 1);
  for (bool pooled : {true, false}) {
    PairPotentialTable potential;
    build_pair_potential(counts, pooled, potential);
    int bad = 0;
    for (int i = 0; i < kinds.nkind; ++i)
      for (int j = 0; j < kinds.nkind; ++j)
        for (int b = 0; b < DistanceBinCount; ++b) bad += !std::isfinite(potential.at(i, j, b));
    EXPECT_EQ(bad, 0) << (pooled ? "pooled" : "-nosym");
  }
}

}  // namespace
}  // namespace pairscore
