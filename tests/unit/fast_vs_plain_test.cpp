// The fast reader, number parser and pair search must give the very bits of the
// plain implementations: same structure, same total, same warnings in the same order.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>

#include "pairscore/io/file_bytes.h"
#include "pairscore/scoring/scorer.h"
#include "plain.h"
#include "test_support.h"
#include "test_structures.h"
#include "test_potentials.h"

namespace pairscore {
namespace {

using testing::stderr_of;

using Tables = testing::RandomTables;

// Compares the stored bytes, not the values: a NaN total matches a NaN of the same bits, which ==
// would deny, and 0.0 does not match -0.0, which == would accept.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A chain that wanders through a box, residues of 1 to 14 atoms, with atoms
// placed exactly at bin edges, at 2.0 and 15.0, and a step away from them; now
// and then a new chain begins, or an earlier one comes back.
Structure random_structure(std::mt19937_64& random, int natoms, double box) {
  Structure s;
  s.clear();
  std::uniform_real_distribution<double> step(-2.0, 2.0), unit(0.0, 1.0);
  // The walk starts in the middle of the box. Only the last branch below moves this point, so
  // after an atom placed at an edge distance or given a special coordinate the walk goes on from
  // where it was.
  std::array<double, 3> at{box / 2, box / 2, box / 2};
  const int last_type = AtomTypeCount - 1;
  std::string chain = "A";
  while (s.natoms < natoms) {
    // The draw is among A, B and C and may give the current letter again, so fewer than one
    // residue in twelve really changes chain.
    if (random() % 12 == 0) chain = std::string(1, static_cast<char>('A' + random() % 3));
    s.add_residue(ResidueNames[random() % ResidueCount], chain);
    int size = 1 + static_cast<int>(random() % 14);
    // The atom count is tested here too, so the last residue is cut short and the structure has
    // exactly `natoms` atoms.
    for (int k = 0; k < size && s.natoms < natoms; ++k) {
      std::array<double, 3> xyz = at;
      double pick = unit(random);
      // The test on s.natoms keeps the modulo below from dividing by zero. For the very first atom
      // it sends any pick under 0.17 to the special values; later atoms go there only from 0.15 to
      // 0.17.
      if (pick < 0.15 && s.natoms > 0) {
        // Exactly some distance along one axis from an earlier atom, or the next double beside it.
        const auto& base = s.atom_xyz[random() % s.natoms];
        // The first entry is a multiple of 0.5 from 0 to 15, so a draw of 29 gives 14.5.
        double edges[] = {0.5 * static_cast<double>(random() % 31), 2.0, 15.0, 14.75};
        double d = edges[random() % 4];
        int nudge = static_cast<int>(random() % 3) - 1;
        // No edge is above 15, so a target of 100 gives the next double up and -100 the next one
        // down; a nudge of 0 keeps the edge itself.
        if (nudge) d = std::nextafter(d, nudge * 100.0);
        xyz = base;
        xyz[random() % 3] += d;
      } else if (pick < 0.17) {
        // The finite values matter as well: 1e308 squared overflows to infinity, and so does the
        // difference between 1e308 and -1e308.
        const double specials[] = {std::nan(""), std::numeric_limits<double>::infinity(), 1e308, -1e308};
        xyz[random() % 3] = specials[random() % 4];
      } else {
        for (int axis = 0; axis < 3; ++axis) {
          // Each axis moves by at most 2 and stays within 0 and the box side, so a small box gives
          // a crowded structure and a large one a sparse one.
          at[axis] = std::clamp(at[axis] + step(random), 0.0, box);
          xyz[axis] = at[axis];
        }
      }
      s.add_atom(static_cast<int>(random() % (last_type + 1)), "CA", xyz);
    }
  }
  return s;
}

// With the kernels of this processor; the suite runs once more with
// PAIRSCORE_KERNELS=portable for the portable ones.
class FastVsPlain : public ::testing::Test {
 protected:
  double score(const Structure& s, const KindMapTable& kinds, const PairPotentialTable& potential, int verbosity) {
    return scorer.score(s, {kinds, potential}, Log{stderr, verbosity});
  }

  // One scorer serves all the calls of a test, so anything it wrongly kept from an earlier, larger
  // structure would show up as a difference in a later total.
  Scorer scorer;
};

// Every round in the classic form and in one of the others, with a table of
// that form (no energy from its cut-off on).
TEST_F(FastVsPlain, TotalsAndWarningsAreBitIdentical) {
  std::mt19937_64 random(2024);
  // Chosen by round % 4, so each form is used in 12 of the 48 rounds.
  const PotentialForm forms[] = {{3, 12, 1}, {2, 15, 0}, {4, 7.5, 0.5}, {1, 0.5, 0}};
  for (int round = 0; round < 48; ++round) {
    Tables tables(random, 1 + static_cast<int>(random() % 40));
    // Forty rounds of 1 to 400 atoms, then eight of 2000 to 4999.
    int natoms = round < 40 ? 1 + static_cast<int>(random() % 400) : 2000 + static_cast<int>(random() % 3000);
    double box = 5.0 + static_cast<double>(random() % 80);
    Structure s = random_structure(random, natoms, box);
    for (const PotentialForm& form : {PotentialForm{}, forms[round % 4]}) {
      // A fresh copy for each form, because zeroing the bins past one form's cut-off must not
      // reach the next form's table.
      PairPotentialTable table = tables.potential;
      for (int i = 0; i < MaxKinds; ++i)
        for (int j = 0; j < MaxKinds; ++j)
          for (int b = form.scored_bins(); b < DistanceBinCount; ++b) table.at(i, j, b) = 0;
      for (int verbosity : {0, 1}) {
        double fast = 0, plain_total = 0;
        std::string fast_err =
            stderr_of([&] { fast = scorer.score(s, {tables.kinds, table, form}, Log{stderr, verbosity}); });
        std::string plain_err =
            stderr_of([&] { plain_total = plain::score(s, tables.kinds, table, verbosity, form); });
        ASSERT_TRUE(same_bits(fast, plain_total))
            << "round " << round << ", " << form_summary(form) << ": " << fast << " vs " << plain_total;
        // The captured text is compared as a whole, so a warning that is missing, reworded or out
        // of order fails the round.
        ASSERT_EQ(fast_err, plain_err) << "round " << round << ", " << form_summary(form);
      }
    }
  }
}

TEST_F(FastVsPlain, AllAtomsAtOnePoint) {
  std::mt19937_64 random(5);
  Tables tables(random, 7);
  Structure s;
  s.clear();
  // 200 residues of three atoms, with every distance exactly zero. A residue is added at k = 0, so
  // the first atom already has one to belong to.
  for (int k = 0; k < 600; ++k) {
    if (k % 3 == 0) s.add_residue("ALA");
    s.add_atom(static_cast<int>(random() % AtomTypeCount), "CA", {1.5, -2.5, 3.25});
  }
  EXPECT_TRUE(same_bits(score(s, tables.kinds, tables.potential, 0), plain::score(s, tables.kinds, tables.potential, 0)));
}

TEST(FastReader, MatchesScanfOnRandomRecords) {
  std::mt19937_64 random(99);
  std::string text;
  const char* names[] = {" N  ", " CA ", " C  ", " O  ", " CB ", "CA  ", " OG1", " CD1", " H  ", "    ", " X  "};
  const char* residues[] = {"ALA", "GLY", "THR", "ILE", "HOH", "HSD", "SER"};
  for (int line = 0; line < 20000; ++line) {
    char buffer[200];
    double x = (static_cast<double>(random() % 2000000) - 1000000) / 1000.0;
    // Several of these overflow the eight columns they ask for: -1000 takes nine characters with
    // %8.3f, and %8.5e takes at least eleven. The columns after such a field shift, and both
    // readers must make the same of the result.
    const char* formats[] = {"%8.3f", "%8.1f", "%8.0f", "%8.5e", "%8.6f"};
    char coords[3][40];
    for (auto& c : coords) std::snprintf(c, sizeof c, formats[random() % 5], x + static_cast<double>(random() % 100) / 7.0);
    std::snprintf(buffer, sizeof buffer, "ATOM  %5d %s%c%s %c%4d    %s%s%s  1.00  0.00\n", line, names[random() % 11],
                  " AB"[random() % 3], residues[random() % 7], "AB"[random() % 2], static_cast<int>(random() % 30),
                  coords[0], coords[1], coords[2]);
    text += buffer;
    if (random() % 50 == 0) text += "HETATM garbage\nTER\n";
    // A line of 150 to 349 letters, far longer than the records around it.
    if (random() % 97 == 0) text += std::string(150 + random() % 200, 'A') + "\n";
  }
  const std::string path = testing::scratch_path("random_records.pdb");
  // The plain reader takes a path, so the same bytes go to a file. The temporary stream is closed
  // at the end of this statement, before the file is read.
  std::ofstream(path, std::ios::binary) << text;
  Structure fast = testing::parse(text), plain_structure;
  const bool read = plain::read_structure(path, plain_structure);
  // Removed before the assertion, so that a failed read leaves no file behind.
  std::remove(path.c_str());
  ASSERT_TRUE(read);
  EXPECT_EQ(fast.natoms, plain_structure.natoms);
  EXPECT_EQ(fast.nresidues, plain_structure.nresidues);
  EXPECT_EQ(fast.atom_residue, plain_structure.atom_residue);
  EXPECT_EQ(fast.atom_type, plain_structure.atom_type);
  EXPECT_EQ(fast.atom_name, plain_structure.atom_name);
  EXPECT_EQ(fast.residue_name, plain_structure.residue_name);
  // Fatal on a mismatch, since the loop below indexes both lists by the size of the first.
  ASSERT_EQ(fast.atom_xyz.size(), plain_structure.atom_xyz.size());
  for (std::size_t k = 0; k < fast.atom_xyz.size(); ++k)
    for (int axis = 0; axis < 3; ++axis)
      ASSERT_TRUE(same_bits(fast.atom_xyz[k][axis], plain_structure.atom_xyz[k][axis])) << k;
}

TEST(FastLoader, ThePotentialLoadsToTheSameBits) {
  KindMapTable kinds;
  PairCountTable counts;
  ASSERT_TRUE(testing::parse_shipped_potential(kinds, counts));
  const std::string dir = PAIRSCORE_DATA_DIR;
  for (bool pooled : {true, false}) {
    PairPotentialTable fast, plain_potential;
    // The fast side builds from counts already parsed, while the plain side reads the counts file
    // again for itself, so a difference may come from the parsing as well as from the energies.
    build_pair_potential(counts, pooled, fast);
    ASSERT_TRUE(plain::load_pair_potential(dir + "/kivex.1", kinds.nkind, pooled, plain_potential));
    EXPECT_EQ(std::memcmp(fast.values.data(), plain_potential.values.data(), fast.values.size() * sizeof(float)), 0);
  }
}

}  // namespace
}  // namespace pairscore
