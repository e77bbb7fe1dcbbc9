// The truth the residue values are measured against: a native against
// itself is right everywhere, and a model with one region moved is wrong
// there and right far from it.
#include "ca_lddt.h"
#include "server_models.h"
#include "test_structures.h"
#include "test_support.h"

namespace pairscore {
namespace {

// A chain of 30 residues, CA only, along a helix-like spiral; residues from
// `moved_from` on shifted by `shift` A along x.
Structure spiral(int moved_from = 1000, double shift = 0) {
  std::string text;
  for (int r = 1; r <= 30; ++r) {
    const double angle = r * 100 * 3.14159265358979 / 180;
    const double dx = r >= moved_from ? shift : 0;
    text += testing::atom_line("CA", "ALA", r, 2.3 * std::cos(angle) + dx, 2.3 * std::sin(angle), 1.5 * r);
  }
  return testing::parse(text);
}

TEST(CaLddt, IsOneForTheNativeAndLowWhereAModelIsWrong) {
  const Structure native = spiral();
  for (const std::optional<double>& score : bench::ca_lddt(native, native)) EXPECT_EQ(score, 1.0);

  // Residues 21-30 moved 6 A: their distances to 1-20 are off by up to 6 A,
  // those among themselves kept; residues far from the move keep all theirs.
  const std::vector<std::optional<double>> moved = bench::ca_lddt(spiral(21, 6), native);
  ASSERT_EQ(moved.size(), 30u);
  EXPECT_EQ(moved[0], 1.0);          // more than 15 A from every moved residue
  EXPECT_LT(*moved[19], *moved[0]);  // beside the move
  EXPECT_LT(*moved[20], 0.8);
  EXPECT_GT(*moved[29], *moved[20]);  // the moved region's far end, mostly among its own
  for (const std::optional<double>& score : moved) EXPECT_TRUE(score && *score >= 0 && *score <= 1);

  // A residue the native lacks has no score; a distance to one the model lacks is lost.
  Structure model = spiral();
  model.residue_number[5] = "99";
  EXPECT_EQ(bench::ca_lddt(model, native)[5], std::nullopt);
  EXPECT_LT(*bench::ca_lddt(model, native)[4], 1.0);
  EXPECT_EQ(bench::unmatched_residues(model, native), 1);
}

TEST(RocAuc, CountsTiesAHalf) {
  EXPECT_EQ(bench::roc_auc({1, 2, 3, 4}, {false, false, true, true}), 1.0);
  EXPECT_EQ(bench::roc_auc({1, 2, 3, 4}, {true, true, false, false}), 0.0);
  EXPECT_EQ(bench::roc_auc({1, 1, 1, 1}, {true, false, true, false}), 0.5);
  EXPECT_EQ(bench::roc_auc({1, 2}, {true, true}), std::nullopt);
}

}  // namespace
}  // namespace pairscore
