#include <cmath>
#include <cstring>
#include <random>

#include "pairscore/scoring/scorer.h"
#include "test_support.h"

namespace pairscore {
namespace {

using testing::atom_line;

TEST(ResidueEnergies, SplitEachPairHalfToEachResidueAndAddUpToTheTotal) {
  std::mt19937_64 random(17);
  static testing::RandomTables tables(random, 20);
  const KindMapTable& kinds = tables.kinds;
  const PairPotentialTable& potential = tables.potential;
  Scorer scorer;

  // Three residues by hand: ALA 1 and GLY 2 at 4 A, HOH 3 (not scored) between.
  const Structure small = testing::parse(atom_line("CA", "ALA", 1, 0, 0, 0) + atom_line("O", "HOH", 3, 2, 0, 0) +
                                         atom_line("CA", "GLY", 2, 4, 0, 0, 'B', 'A'));
  const double entry = potential.at(kinds.kind_of_type[small.atom_type[0]], kinds.kind_of_type[small.atom_type[1]], 8);
  EXPECT_EQ(scorer.residue_energies(small, {kinds, potential}), (std::vector<double>{entry / 2, 0.0, entry / 2}));
  EXPECT_EQ(small.residue_chain[2], "B");
  EXPECT_EQ(small.residue_number[2], "2");
  EXPECT_EQ(small.residue_insertion[2], "A");

  // A larger structure: the residue energies add up to the total within
  // 1e-12 of the sum of the magnitudes (only the order of summation differs).
  std::string text;
  for (int r = 0; r < 400; ++r)
    for (const char* atom : {"N", "CA", "C", "O", "CB"})
      text += atom_line(atom, "ALA", r + 1, (r % 10) * 3.8 + (random() % 100) / 50.0, (r / 10 % 10) * 3.8,
                        (r / 100) * 3.8 + (random() % 100) / 50.0);
  const Structure s = testing::parse(text);
  double sum = 0, magnitude = 0;
  for (double e : scorer.residue_energies(s, {kinds, potential})) {
    sum += e;
    magnitude += std::fabs(e);
  }
  EXPECT_NEAR(sum, scorer.score(s, {kinds, potential}), 1e-12 * magnitude + 1e-12);

  // One pass gives both, the total to the bit.
  for (const PotentialForm& form : {PotentialForm{}, PotentialForm{3, 12, 1}}) {
    const ResidueScore both = scorer.residue_score(s, {kinds, potential, form});
    const double total = scorer.score(s, {kinds, potential, form});
    EXPECT_EQ(std::memcmp(&both.parts.total, &total, sizeof total), 0);
  }
}

}  // namespace
}  // namespace pairscore
