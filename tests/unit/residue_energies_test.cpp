#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "pairscore/potential/potential.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/structure/structure_reader.h"
#include "test_support.h"
#include "test_structures.h"
#include "test_potentials.h"

namespace pairscore {
namespace {

using testing::atom_line;

// The same pairs of residues, contacts and energies, to the bit.
void expect_same_pairs(const ResiduePairs& got, const ResiduePairs& want, const std::string& context) {
  ASSERT_EQ(got.pairs.size(), want.pairs.size()) << context;
  for (std::size_t k = 0; k < got.pairs.size(); ++k) {
    const ResiduePairs::Pair &a = got.pairs[k], &b = want.pairs[k];
    ASSERT_EQ(a.a, b.a) << context;
    ASSERT_EQ(a.b, b.b) << context;
    ASSERT_EQ(a.contacts, b.contacts) << context;
    ASSERT_EQ(std::memcmp(&a.energy, &b.energy, sizeof a.energy), 0) << context << ", pair " << k;
  }
}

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
  EXPECT_EQ(scorer.residue_score(small, {kinds, potential}).residues, (std::vector<double>{entry / 2, 0.0, entry / 2}));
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
  for (double e : scorer.residue_score(s, {kinds, potential}).residues) {
    sum += e;
    magnitude += std::fabs(e);
  }
  EXPECT_NEAR(sum, scorer.score(s, {kinds, potential}), 1e-12 * magnitude + 1e-12);

  // One pass gives both, the total to the bit; and with the residue pairs,
  // what residue_pairs() gives, to the bit (a cut-off short of the contacts
  // takes two passes).
  for (const PotentialForm& form : {PotentialForm{}, PotentialForm{3, 12, 1}, PotentialForm{1, 4, 0}}) {
    const ScoringTables with_form{kinds, potential, form};
    const ResidueScore both = scorer.residue_score(s, with_form);
    const double total = scorer.score(s, with_form);
    EXPECT_EQ(std::memcmp(&both.parts.total, &total, sizeof total), 0);
    ResiduePairs pairs;
    const ResidueScore all_three = scorer.residue_score(s, with_form, pairs);
    EXPECT_EQ(std::memcmp(&all_three.parts.total, &total, sizeof total), 0) << form_summary(form);
    EXPECT_EQ(std::memcmp(all_three.residues.data(), both.residues.data(), both.residues.size() * sizeof(double)), 0);
    ASSERT_GT(pairs.pairs.size(), 0u);
    expect_same_pairs(pairs, scorer.residue_pairs(s, with_form), form_summary(form));
  }
}

// With the terms of the ranking potential too: the terms' entries go to the
// pairs of residues after the atom pairs', in the same order by both ways.
TEST(ResidueEnergies, OnePassGivesTheResiduePairsWithTheTerms) {
  const Potential potential =
      Potential::load_directory(std::string(PAIRSCORE_DATA_DIR) + "/ranking", true, Log::quiet());
  ASSERT_TRUE(potential.form().has_terms());
  StructureReader reader;
  Structure s;
  ASSERT_TRUE(reader.read_file(std::string(PAIRSCORE_SOURCE_DIR) + "/tests/data/three_chains.pdb", s).ok());
  Scorer scorer;
  ResiduePairs pairs;
  const ResidueScore one_pass = scorer.residue_score(s, potential, pairs);
  const ResidueScore alone = scorer.residue_score(s, potential);
  EXPECT_EQ(std::memcmp(&one_pass.parts.total, &alone.parts.total, sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(one_pass.residues.data(), alone.residues.data(), alone.residues.size() * sizeof(double)), 0);
  expect_same_pairs(pairs, scorer.residue_pairs(s, potential), "ranking");
  // The burial of a residue, on the diagonal.
  EXPECT_TRUE(std::any_of(pairs.pairs.begin(), pairs.pairs.end(), [](const ResiduePairs::Pair& p) { return p.a == p.b; }));
}

}  // namespace
}  // namespace pairscore
