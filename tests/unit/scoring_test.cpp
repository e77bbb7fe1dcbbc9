#include "pairscore/scoring/scorer.h"

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "pairscore/potential/distance_bins.h"
#include "test_support.h"
#include "test_structures.h"

namespace pairscore {
namespace {

using testing::stderr_of;

// Kinds: ALA CA is kind 1, GLY CA kind 2, everything else kind 0. Every entry
// of the table is distinct, so a total tells which entries were added.
struct ScoringTest : ::testing::Test {
  KindMapTable kinds;
  PairPotentialTable potential;
  AtomType ala_ca = 0, gly_ca = 0;

  void SetUp() override {
    ala_ca = lookup_atom_type("ALA", "CA");
    gly_ca = lookup_atom_type("GLY", "CA");
    kinds.nkind = 3;
    kinds.kind_of_type[ala_ca] = 1;
    kinds.kind_of_type[gly_ca] = 2;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int b = 0; b < DistanceBinCount; ++b)
          potential.at(i, j, b) = static_cast<float>(-(100 * i + 10 * j + b + 1));
  }
  double entry(int i, int j, int b) const { return potential.at(i, j, b); }

  // Atoms (residue name, x) each in its own residue, on the x axis.
  Structure line_of(std::initializer_list<std::pair<const char*, double>> atoms) {
    Structure s;
    s.clear();
    for (auto [residue, x] : atoms) {
      s.add_residue(residue);
      s.add_atom(lookup_atom_type(residue, "CA"), "CA", {x, 0, 0});
    }
    return s;
  }
  double total(const Structure& s, int verbosity = 0) {
    return Scorer().score(s, {kinds, potential}, Log{stderr, verbosity});
  }
};

TEST_F(ScoringTest, DistanceBinEdges) {
  struct Case {
    double d;
    int bin;
  } cases[] = {{0.0, 0},   {0.49999, 0}, {0.5, 1},    {1.45, 2},  {14.99, 29},
               {15.0, -1}, {16.0, -1},   {std::nextafter(15.0, 0.0), 29},
               {std::numeric_limits<double>::infinity(), -1}, {std::nan(""), -1}};
  for (const Case& c : cases) EXPECT_EQ(distance_bin(c.d), c.bin) << c.d;
  // The search keeps pairs whose squared distance is below 225 and bins them
  // without checking for "no bin": every such pair must have one.
  EXPECT_EQ(distance_bin(std::sqrt(std::nextafter(CutoffSquared, 0.0))), 29);
  for (const Case& c : cases) {
    if (!std::isfinite(c.d)) continue;
    double expected = c.bin < 0 ? 0.0 : entry(1, 1, c.bin);
    EXPECT_EQ(total(line_of({{"ALA", 0.0}, {"ALA", c.d}})), expected) << c.d;
  }
}

TEST_F(ScoringTest, OnlyPairsInDifferentResiduesCount) {
  Structure empty;
  EXPECT_EQ(total(empty), 0.0);
  Structure one_residue;
  one_residue.add_residue("ALA");
  one_residue.add_atom(ala_ca, "CA", {0, 0, 0});
  one_residue.add_atom(lookup_atom_type("ALA", "CB"), "CB", {1, 0, 0});
  EXPECT_EQ(total(one_residue), 0.0);
  one_residue.add_residue("GLY");
  one_residue.add_atom(gly_ca, "CA", {0, 1, 0});
  EXPECT_EQ(total(one_residue), entry(1, 2, 2) + entry(0, 2, 2));  // CB-CA at sqrt(2)
}

TEST_F(ScoringTest, TheEarlierAtomsKindIsTheFirstIndex) {
  EXPECT_EQ(total(line_of({{"ALA", 0}, {"GLY", 4}})), entry(1, 2, 8));
  EXPECT_EQ(total(line_of({{"GLY", 0}, {"ALA", 4}})), entry(2, 1, 8));
}

TEST_F(ScoringTest, CloseContactWarnings) {
  Structure s = line_of({{"ALA", 0}, {"GLY", 1.3}, {"ALA", 1.97}, {"GLY", 3.97}});
  // Residues 0 and 2 at 1.97: reported, rounded to 2.0; 0 and 1 are neighbours;
  // 1 and 3 lie 2.67 apart; 0 and 3 lie 3.97 apart.
  EXPECT_EQ(stderr_of([&] { total(s, 1); }), "warning! atoms ALA-CA, ALA-CA too close: 2.0\n");
  EXPECT_EQ(stderr_of([&] { total(s, 0); }), "");
  EXPECT_EQ(stderr_of([&] { total(line_of({{"ALA", 0}, {"GLY", 5}, {"ALA", 2.0}}), 1); }), "");
  // The warned pair still adds its entry.
  EXPECT_EQ(total(line_of({{"ALA", 0}, {"GLY", 9}, {"ALA", 1.97}}), 1),
            (entry(1, 2, 18) + entry(1, 1, 3)) + entry(2, 1, 14));
}

TEST_F(ScoringTest, NonFiniteCoordinatesAddNothing) {
  const double inf = std::numeric_limits<double>::infinity();
  Structure s = line_of({{"ALA", 0}, {"GLY", std::nan("")}, {"GLY", inf}, {"ALA", 1}, {"ALA", -inf}});
  EXPECT_EQ(total(s), entry(1, 1, 2));
  // Differences that overflow have no bin; equal huge coordinates are 0 apart.
  EXPECT_EQ(total(line_of({{"ALA", 1e308}, {"GLY", -1e308}})), 0.0);
  EXPECT_EQ(total(line_of({{"ALA", 1e308}, {"GLY", 1e308}})), entry(1, 2, 0));
}

TEST_F(ScoringTest, ANegativeInfiniteEntryMakesTheTotalNegativeInfinite) {
  potential.at(1, 2, 8) = -std::numeric_limits<float>::infinity();
  EXPECT_EQ(total(line_of({{"ALA", 0}, {"GLY", 4}, {"ALA", 40}})), -std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace pairscore

namespace pairscore {
namespace {

using testing::atom_line;

// One CA per residue on the x axis, as (chain, residue name, number,
// insertion code, x); which pairs a minimum separation leaves out.
struct SeparationCase {
  const char* what;
  std::vector<std::tuple<char, const char*, int, char, double>> residues;
  int min_separation;
  std::vector<std::pair<int, int>> scored;  // residue indices
};

TEST_F(ScoringTest, TheMinimumSeparationLeavesOutNeighboursInTheChainOnly) {
  const SeparationCase cases[] = {
      {"chain start and end, and across chains",
       {{'A', "ALA", 1, ' ', 0}, {'A', "ALA", 2, ' ', 2}, {'A', "ALA", 3, ' ', 4}, {'A', "ALA", 4, ' ', 6},
        {'B', "ALA", 1, ' ', 8}, {'B', "ALA", 2, ' ', 10}},
       3,
       {{0, 3}, {0, 4}, {0, 5}, {1, 4}, {1, 5}, {2, 4}, {2, 5}, {3, 4}, {3, 5}}},
      {"insertion codes make residues of their own",
       {{'A', "ALA", 52, ' ', 0}, {'A', "ALA", 52, 'A', 3}, {'A', "ALA", 53, ' ', 6}}, 2, {{0, 2}}},
      {"a chain that comes back within the separation",
       {{'A', "ALA", 1, ' ', 0}, {'B', "ALA", 1, ' ', 3}, {'A', "ALA", 2, ' ', 6}, {'A', "ALA", 5, ' ', 9}},
       3,
       {{0, 1}, {0, 3}, {1, 2}, {1, 3}}},
      {"residues without scored atoms count in file order",
       {{'A', "ALA", 1, ' ', 0}, {'A', "HOH", 2, ' ', 3}, {'A', "ALA", 3, ' ', 6}}, 3, {}},
      {"... and at separation 2 the residues two apart score",
       {{'A', "ALA", 1, ' ', 0}, {'A', "HOH", 2, ' ', 3}, {'A', "ALA", 3, ' ', 6}}, 2, {{0, 2}}},
      {"separation 1 is every pair of different residues",
       {{'A', "ALA", 1, ' ', 0}, {'A', "ALA", 2, ' ', 3}, {'A', "ALA", 3, ' ', 6}}, 1, {{0, 1}, {0, 2}, {1, 2}}},
  };
  for (const SeparationCase& c : cases) {
    std::string text;
    for (const auto& [chain, name, number, insertion, x] : c.residues)
      text += atom_line(std::string(name) == "HOH" ? "O" : "CA", name, number, x, 0, 0, chain, insertion);
    const Structure s = testing::parse(text);
    double expected = 0;
    for (const auto& [i, j] : c.scored)
      expected += entry(1, 1, distance_bin(std::get<4>(c.residues[j]) - std::get<4>(c.residues[i])));
    const ScoringTables tables{kinds, potential, PotentialForm{c.min_separation, CutoffDistance, 0}};
    EXPECT_EQ(Scorer().score(s, tables), expected) << c.what;
    // The residue energies split the same pairs.
    double split = 0;
    for (double e : Scorer().residue_score(s, tables).residues) split += e;
    EXPECT_EQ(split, expected) << c.what;
  }
}

TEST_F(ScoringTest, PairsAtTheCutOffOrBeyondAddNothing) {
  // Even where the table has energies beyond the cut-off, as a table of the
  // form would not.
  const ScoringTables tables{kinds, potential, PotentialForm{1, 12, 0}};
  const double below = std::nextafter(12.0, 0.0);
  EXPECT_EQ(Scorer().score(line_of({{"ALA", 0}, {"ALA", 12.0}}), tables), 0.0);
  EXPECT_EQ(Scorer().score(line_of({{"ALA", 0}, {"ALA", below}}), tables), entry(1, 1, 23));
  EXPECT_EQ(Scorer().score(line_of({{"ALA", 0}, {"ALA", 12.0}}), {kinds, potential}), entry(1, 1, 24));
  // Along a diagonal the squared distance 144 is reached by rounding.
  Structure diagonal = line_of({{"ALA", 0}, {"ALA", 0}});
  diagonal.atom_xyz[1] = {12 / std::sqrt(3.0), 12 / std::sqrt(3.0), 12 / std::sqrt(3.0)};
  const auto& p = diagonal.atom_xyz[1];
  const double d = std::sqrt((p[0] * p[0] + p[1] * p[1]) + p[2] * p[2]);
  EXPECT_EQ(Scorer().score(diagonal, tables), d < 12 ? entry(1, 1, 23) : 0.0);
}

}  // namespace
}  // namespace pairscore
