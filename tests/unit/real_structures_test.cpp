// Real structures from the shared collection, when it is there: every file is
// read and scored, and the fast paths agree with the plain ones to the bit,
// in the classic form and in the refined one.
#include <cstring>
#include <filesystem>
#include <random>

#include "pairscore/potential/potential.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/structure/structure_reader.h"
#include "plain.h"
#include "test_support.h"
#include "test_potentials.h"

namespace pairscore {
namespace {

namespace fs = std::filesystem;

TEST(RealStructures, FastAndPlainAgreeOnEveryFile) {
  const fs::path dir = fs::path(PAIRSCORE_SHARED_STRUCTURES) / "realworld";
  if (!fs::is_directory(dir))
    GTEST_SKIP() << "no shared structures at " << dir
                 << " (data/README.md, 'Where the counts come from', says where the shared sets go)";
  std::mt19937_64 random(11);
  static testing::RandomTables tables(random, 30);
  const PotentialForm refined{3, 12, 1};
  static PairPotentialTable refined_table = tables.potential;
  for (int i = 0; i < MaxKinds; ++i)
    for (int j = 0; j < MaxKinds; ++j)
      for (int b = refined.scored_bins(); b < DistanceBinCount; ++b) refined_table.at(i, j, b) = 0;
  // The shipped refined potential, loaded as the programs load it and as the plain code does.
  const std::string shipped = std::string(PAIRSCORE_DATA_DIR) + "/refined";
  const Potential potential = Potential::load_directory(shipped, true, Log::quiet());
  ASSERT_EQ(potential.form(), refined);
  static PairPotentialTable plain_shipped;
  ASSERT_TRUE(plain::load_pair_potential(shipped + "/kivex.1", potential.kinds().nkind, true, plain_shipped, refined));
  int files = 0;
  Scorer scorer;
  for (const auto& entry : fs::directory_iterator(dir)) {
    Structure fast, plain_structure;
    const ReadResult read = StructureReader().read_file(entry.path().string(), fast);
    ASSERT_TRUE(read.ok() || read.problem == ReadProblem::NoResidue) << entry.path();
    ASSERT_TRUE(plain::read_structure(entry.path().string(), plain_structure));
    ASSERT_EQ(fast.natoms, plain_structure.natoms) << entry.path();
    ASSERT_EQ(fast.nresidues, plain_structure.nresidues) << entry.path();
    const struct {
      ScoringTables fast;
      const PairPotentialTable& plain_table;
    } runs[] = {{{tables.kinds, tables.potential}, tables.potential},
                {{tables.kinds, refined_table, refined}, refined_table},
                {potential.tables(), plain_shipped}};
    // The refined forms on the files of at most 5,000 atoms (the plain loop over all pairs is slow).
    for (const auto& run : runs) {
      if (fast.natoms > 5000 && !run.fast.form.classic()) continue;
      const double a = scorer.score(fast, run.fast);
      const double b = plain::score(plain_structure, run.fast.kinds, run.plain_table, 0, run.fast.form);
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << entry.path() << " " << form_summary(run.fast.form) << " " << a
                                                   << " " << b;
    }
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace pairscore
