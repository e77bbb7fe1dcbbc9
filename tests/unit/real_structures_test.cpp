// Real structures from the shared collection, when it is there: every file is
// read and scored, and the fast paths agree with the plain ones to the bit.
#include <cstring>
#include <filesystem>
#include <random>

#include "plain.h"
#include "pairscore/scoring/scorer.h"
#include "test_support.h"

namespace pairscore {
namespace {

namespace fs = std::filesystem;

TEST(RealStructures, FastAndPlainAgreeOnEveryFile) {
  const fs::path dir = fs::path(PAIRSCORE_SHARED_STRUCTURES) / "realworld";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no shared structures at " << dir;
  std::mt19937_64 random(11);
  static testing::RandomTables tables(random, 30);
  const KindMapTable& kinds = tables.kinds;
  const PairPotentialTable& potential = tables.potential;
  int files = 0;
  Scorer scorer;
  for (const auto& entry : fs::directory_iterator(dir)) {
    Structure fast, plain_structure;
    const ReadResult read = StructureReader().read_file(entry.path().string(), fast);
    ASSERT_TRUE(read.ok() || read.problem == ReadProblem::NoResidue) << entry.path();
    ASSERT_TRUE(plain::read_structure(entry.path().string(), plain_structure));
    ASSERT_EQ(fast.natoms, plain_structure.natoms) << entry.path();
    ASSERT_EQ(fast.nresidues, plain_structure.nresidues) << entry.path();
    double a = scorer.score(fast, kinds, potential), b = plain::score(plain_structure, kinds, potential, 0);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << entry.path() << " " << a << " " << b;
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace pairscore
