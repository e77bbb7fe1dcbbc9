// The form of a potential: its file, the pseudocount formula, the cut-off.
#include "pairscore/potential/potential_form.h"

#include <cmath>
#include <limits>

#include "pairscore/potential/pair_potential.h"
#include "pairscore/potential/potential_error.h"
#include "test_support.h"

namespace pairscore {
namespace {

// The three values of a form stand in the order of its file: minimum separation, maximum distance,
// pseudocount. Writing and parsing are checked against literal text as well as against each other,
// so a matching mistake in both would still show.
TEST(PotentialForm, FileTextReadsBackAndMissingKeysAreClassic) {
  const PotentialForm refined{3, 12, 1};
  EXPECT_EQ(form_file_text(refined), "pairscore-form 1\nmin-separation 3\nmax-distance 12\npseudocount 1\n");
  EXPECT_EQ(parse_form(form_file_text(refined), "form.txt"), refined);
  // Comments, blank lines and a carriage return before the newline are skipped, even ahead of the
  // syntax line. The two keys not given keep 1 and 0.
  EXPECT_EQ(parse_form("# a comment\n\npairscore-form 1   # the syntax\r\nmax-distance 7.5\n", "form.txt"),
            (PotentialForm{1, 7.5, 0}));
  EXPECT_TRUE(parse_form("pairscore-form 1\n", "form.txt").classic());
  EXPECT_EQ(form_summary(refined), "min-separation=3;max-distance=12;pseudocount=1");
  EXPECT_EQ(form_summary(PotentialForm{}), "classic");
  // Bins are 0.5 wide, so a cut-off of 12 leaves bins 0 to 23 scored.
  EXPECT_EQ(refined.scored_bins(), 24);
}

TEST(PotentialForm, FileErrorsNameTheLineAndWhatIsWrong) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "line 0: empty"},
      {"min-separation 3\n", "line 1: not a form file"},
      {"pairscore-form 3\n", "line 1: version 3 of the form syntax is not known (1 and 2 are)"},
      {"pairscore-form 1\ncutoff 12\n", "line 2: unknown key 'cutoff'"},
      {"pairscore-form 1\nmin-separation 3\nmin-separation 3\n", "line 3: min-separation is given twice"},
      {"pairscore-form 1\nmin-separation 0\n", "line 2: min-separation must be a whole number of at least 1"},
      {"pairscore-form 1\nmin-separation 2.5\n", "line 2: min-separation must be a whole number"},
      {"pairscore-form 1\nmax-distance 12.25\n", "line 2: max-distance must be a multiple of 0.5"},
      {"pairscore-form 1\nmax-distance 15.5\n", "line 2: max-distance must be a multiple of 0.5 above 0 and at most 15"},
      {"pairscore-form 1\nmax-distance 0\n", "line 2: max-distance must be a multiple"},
      {"pairscore-form 1\npseudocount -1\n", "line 2: pseudocount must be a number from 0"},
      {"pairscore-form 1\npseudocount nan\n", "line 2: pseudocount needs a number"},
      {"pairscore-form 1\npseudocount 1 2\n", "line 2: pseudocount needs a number, not '1 2'"},
      {"pairscore-form 1\npseudocount\n", "line 2: pseudocount needs a number"},
  };
  for (const Case& c : cases) {
    try {
      parse_form(c.text, "d/form.txt");
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const PotentialError& error) {
      EXPECT_EQ(error.problem, PotentialError::Problem::BadForm);
      EXPECT_EQ(error.path, "d/form.txt");
      EXPECT_EQ(error.header.substr(0, std::string(c.error).size()), c.error) << c.text;
    }
  }
}

TEST(PotentialForm, PseudocountFormula) {
  // e = (r_b / 14.75)^1.61 N_ref; -0.01 ln((N + e) / (2 e)) for lambda 1.
  const double r = 0.5 * (4 + 0.5);
  // The comparisons below are exact, so the power is taken before the multiplication by the count;
  // another order could differ in the last bit.
  const double e = std::pow(r / 14.75, 1.61) * 23;
  EXPECT_EQ(pair_energy(17, 23, 4, 1), -0.01 * std::log((17 + 1 * e) / ((1 + 1) * e)));
  EXPECT_EQ(pair_energy(17, 23, 4, 0.5), -0.01 * std::log((17 + 0.5 * e) / ((1 + 0.5) * e)));
  EXPECT_EQ(pair_energy(0, 23, 4, 1), -0.01 * std::log(e / (2 * e)));  // nothing seen: ln 2 / 100, not the cap
  EXPECT_EQ(pair_energy(0, 0, 4, 1), 0.1);                                // nothing seen, nothing expected
  // With a count but no reference count e is 0, the ratio is infinite and its negated logarithm is
  // minus infinity, pseudocount or not.
  EXPECT_EQ(pair_energy(3, 0, 4, 1), -std::numeric_limits<double>::infinity());
  // Here e is about 1.6e8, so the ratio is close to 1/2 and the energy close to 0.0069. Without
  // the pseudocount the same counts would reach the cap of 0.1.
  EXPECT_EQ(pair_energy(1, 1e9, 9, 1), -0.01 * std::log((1 + std::pow(4.75 / 14.75, 1.61) * 1e9) /
                                                        (2 * (std::pow(4.75 / 14.75, 1.61) * 1e9))));
  // A sparse pair: two counts where 40 are expected swing less.
  EXPECT_LT(std::fabs(pair_energy(2, 40 / std::pow(r / 14.75, 1.61), 4, 1)),
            std::fabs(pair_energy(2, 40 / std::pow(r / 14.75, 1.61), 4, 0)));
}

TEST(PotentialForm, EnergiesOfAFormFromAHandMadeCountTable) {
  // One kind; counts 3 in every bin but bin 2 (none) and a reference count of 6.
  PairCountTable counts(1);
  for (int b = 0; b < DistanceBinCount; ++b) counts.at(0, 0, b) = b == 2 ? 0 : b == ReferenceBin ? 6 : 3;
  const PotentialForm refined{3, 12, 1};
  PairPotentialTable classic, formed;
  build_pair_potential(counts, true, classic);
  build_pair_potential(counts, true, formed, refined);
  for (int b = 0; b < DistanceBinCount; ++b) {
    EXPECT_EQ(classic.at(0, 0, b), static_cast<float>(pair_energy(counts.at(0, 0, b), 6, b))) << b;
    // The expected energy is computed in double and narrowed once, as the table stores floats.
    // Bins from 24 on lie past the cut-off and must be zero despite their counts.
    const float want = b < 24 ? static_cast<float>(pair_energy(counts.at(0, 0, b), 6, b, 1)) : 0.0f;
    EXPECT_EQ(formed.at(0, 0, b), want) << b;
    // EXPECT_EQ takes -0 and +0 as equal, so the sign needs its own check.
    EXPECT_FALSE(std::signbit(formed.at(0, 0, b)) && b >= 24) << b;  // +0: adding it changes no total
  }
  EXPECT_EQ(classic.at(0, 0, 2), 0.1f);
  // The empty bin now gets about 0.0069, that is ln 2 / 100, in place of the cap.
  EXPECT_NE(formed.at(0, 0, 2), 0.1f);
}

}  // namespace
}  // namespace pairscore
