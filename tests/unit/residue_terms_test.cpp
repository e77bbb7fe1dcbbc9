// The residue-level terms: the fast pass (pairs of residues from the pair
// search) gives the very bits of the plain one (every pair of residues), the
// counts do not depend on the order of the structures and read back from
// their files, the residue split adds up, and a potential directory with
// terms is loaded, refused when its files disagree, and scored the same way
// by every call.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "pairscore/potential/potential.h"
#include "pairscore/potential/potential_error.h"
#include "pairscore/potential/residue_terms.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/scoring/term_counter.h"
#include "plain.h"
#include "test_support.h"
#include "test_structures.h"
#include "test_potentials.h"

namespace pairscore {
namespace {

namespace fs = std::filesystem;

// Stricter than ==: memcmp tells 0.0 from -0.0, and a NaN matches another NaN of the same bits.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Each entry is a term's weight and pseudocount, burial first. No weight is zero, so each term
// takes part in the total.
const PotentialForm AllTerms = [] {
  PotentialForm form;
  form.terms = {{{2.5, 0.1}, {1.5, 1}, {0.75, 1}}};
  return form;
}();

// Fills the cells independently, so the orientation table is not symmetric as one built from
// counts would be: swapping a pair's residues and angles reads another energy.
TermTables random_term_tables(std::mt19937_64& random) {
  TermTables tables;
  std::uniform_real_distribution<float> energy(-0.05f, 0.1f);
  for (int t = 0; t < TermCount; ++t) {
    tables.energies[static_cast<std::size_t>(t)].resize(TermCells[static_cast<std::size_t>(t)]);
    for (float& e : tables.energies[static_cast<std::size_t>(t)]) e = energy(random);
  }
  return tables;
}

// Residues along a wandering chain of one or more chains: the backbone and a
// CB for most, now and then without a CB (placed then), without N or C, with
// a CB exactly on a bin edge from another residue's (4, 12 and 15 A and the
// doubles beside them), on top of its CA, or with coordinates that are not
// numbers.
Structure random_residues(std::mt19937_64& random, int nresidues) {
  // The order of the random draws below is part of the test data: one draw more or less changes
  // every later residue and structure of a seeded run.
  Structure s;
  std::uniform_real_distribution<double> step(-2.2, 2.2), unit(0, 1);
  std::array<double, 3> at{20, 20, 20};
  std::string chain = "A";
  std::vector<std::array<double, 3>> cbs;
  for (int r = 0; r < nresidues; ++r) {
    // The letter may come out unchanged or return to an earlier chain, so a chain's residues need
    // not be contiguous.
    if (random() % 15 == 0) chain = std::string(1, static_cast<char>('A' + random() % 3));
    const int type = static_cast<int>(random() % ResidueCount);
    if (random() % 25 == 0) {
      // The residue has no atoms but still takes a residue index, and the position of the chain
      // does not move.
      s.add_residue("HOH", chain);  // no atom the terms use
      continue;
    }
    s.add_residue(ResidueNames[static_cast<std::size_t>(type)], chain);
    // At most 2.2 A per axis, so the positions of successive residues lie no more than 2.2 x
    // sqrt(3), about 3.8 A, apart.
    for (int axis = 0; axis < 3; ++axis) at[axis] += step(random);
    const ResidueEntry& entry = ResidueTable[static_cast<std::size_t>(type)];
    // Shifts each axis by at most half the spread: near(2.0) stays within 1 A of the CA on each
    // axis.
    auto near = [&](double spread) {
      std::array<double, 3> p = at;
      for (double& x : p) x += spread * (unit(random) - 0.5);
      return p;
    };
    // One draw decides both omissions, at its opposite ends, so a residue may lack N or C but
    // never both.
    const double pick = unit(random);
    if (pick > 0.03) s.add_atom(entry.atom(0).type, "N", near(2.0));
    s.add_atom(entry.atom(1).type, "CA", at);
    if (pick < 0.97) s.add_atom(entry.atom(2).type, "C", near(2.0));
    // Table order is N, CA, C, O, CB, so atom(4) exists only where there are more than four atoms;
    // GLY stops at O. A fifth of the others go without a CB too.
    if (entry.atom_count > 4 && unit(random) < 0.8) {
      std::array<double, 3> cb = near(3.0);
      const double kind = unit(random);
      if (kind < 0.1 && !cbs.empty()) {
        cb = cbs[random() % cbs.size()];
        // Starting from an earlier CB and moving along one axis makes the distance the chosen edge
        // itself. The 0.0 puts two CBs on one point.
        const double edges[] = {4.0, 5.0, 12.0, 15.0, 0.0};
        double d = edges[random() % 5];
        // Half of the offsets move to the neighbouring double, up or down, to try both sides of an
        // edge.
        if (random() % 2) d = std::nextafter(d, random() % 2 ? 100.0 : -100.0);
        cb[random() % 3] += d;
      } else if (kind < 0.12) {
        // The vector from CA to CB then has length zero and no direction.
        cb = at;
      } else if (kind < 0.14) {
        // This CB joins the list below as well, so a later residue that copies it inherits the
        // NaN.
        cb[random() % 3] = std::nan("");
      }
      s.add_atom(entry.atom(4).type, "CB", cb);
      cbs.push_back(cb);
    }
    // A second CA now and then: the first is the one taken.
    if (random() % 40 == 0) s.add_atom(entry.atom(1).type, "CA", near(1.0));
  }
  return s;
}

TEST(ResidueTerms, FastAndPlainGiveTheSameBits) {
  std::mt19937_64 random(321);
  testing::RandomTables pairs(random, 20);
  // One Scorer serves all rounds, so anything left over from a larger structure would show up in a
  // smaller one that follows.
  Scorer scorer;
  for (int round = 0; round < 60; ++round) {
    const TermTables terms = random_term_tables(random);
    // Fifty rounds of 1 to 200 residues, then ten of 1000 to 2499.
    const int n = round < 50 ? 1 + static_cast<int>(random() % 200) : 1000 + static_cast<int>(random() % 1500);
    const Structure s = random_residues(random, n);
    // The tables hold a pointer to the terms, which must outlive them; both last for the round.
    const ScoringTables tables{pairs.kinds, pairs.potential, AllTerms, &terms};
    const ScoreParts parts = scorer.score_parts(s, tables);
    // The terms are compared one by one before the total, so that a failure names the term that
    // differs.
    const std::array<double, TermCount> plain_sums = plain::term_sums(s, terms);
    for (int t = 0; t < TermCount; ++t)
      ASSERT_TRUE(same_bits(parts.terms[static_cast<std::size_t>(t)], plain_sums[static_cast<std::size_t>(t)]))
          << "round " << round << ", " << TermNames[static_cast<std::size_t>(t)];
    ASSERT_TRUE(same_bits(parts.total, plain::score_with_terms(s, pairs.kinds, pairs.potential, terms, AllTerms)))
        << "round " << round;
    // The call that returns only the total must agree with the one that also returns the parts.
    ASSERT_TRUE(same_bits(scorer.score(s, tables), parts.total));
  }
}

// Real structures, when the shared sets are there, and the fixtures in any case.
std::vector<std::string> real_files() {
  std::vector<std::string> files;
  for (const char* dir : {"/examples", "/tests/data"})
    for (const auto& entry : fs::directory_iterator(std::string(PAIRSCORE_SOURCE_DIR) + dir))
      if (entry.path().extension() == ".pdb") files.push_back(entry.path().string());
  // At most 40 files of each set. A .tsv file fails the first condition and does not use up the
  // count; which files are taken depends on the directory's order.
  for (const char* set : {"realworld", "models-casp12"}) {
    const fs::path dir = fs::path(PAIRSCORE_SHARED_STRUCTURES) / set;
    if (!fs::is_directory(dir)) continue;
    int taken = 0;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() != ".tsv" && taken++ < 40) files.push_back(entry.path().string());
  }
  return files;
}

TEST(ResidueTerms, RealStructuresAndTheResidueSplit) {
  std::mt19937_64 random(8);
  testing::RandomTables pairs(random, 30);
  const TermTables terms = random_term_tables(random);
  const ScoringTables tables{pairs.kinds, pairs.potential, AllTerms, &terms};
  StructureReader reader;
  Scorer scorer;
  Structure s;
  int read = 0;
  for (const std::string& file : real_files()) {
    // Files the reader refuses are skipped; the count checked at the end keeps the test from
    // passing on next to nothing.
    if (!reader.read_file(file, s).ok()) continue;
    ++read;
    const ScoreParts parts = scorer.score_parts(s, tables);
    ASSERT_TRUE(same_bits(parts.total, plain::score_with_terms(s, pairs.kinds, pairs.potential, terms, AllTerms))) << file;
    // The split adds the energies in another order than the total, so only closeness can be asked.
    // The tolerance scales with the sum of absolute values, since energies that cancel can leave a
    // tiny total: a magnitude of 500 allows 5e-10. The 1e-300 keeps it above zero when all
    // energies are zero.
    double sum = 0, magnitude = 0;
    for (double e : scorer.residue_score(s, tables).residues) {
      sum += e;
      magnitude += std::fabs(e);
    }
    EXPECT_NEAR(sum, parts.total, 1e-12 * magnitude + 1e-300) << file;
    double chains = 0;
    for (const ChainEnergies::Cell& cell : scorer.chain_energies(s, tables).cells) chains += cell.energy;
    EXPECT_NEAR(chains, parts.total, 1e-12 * magnitude + 1e-300) << file;
  }
  EXPECT_GT(read, 10);
}

TEST(ResidueTerms, CountsAddUpInAnyOrderAndReadBack) {
  std::mt19937_64 random(77);
  std::vector<Structure> set;
  for (int k = 0; k < 12; ++k) set.push_back(random_residues(random, 20 + static_cast<int>(random() % 150)));
  TermCounter forward, backward;
  for (const Structure& s : set) forward.add(s);
  for (auto it = set.rbegin(); it != set.rend(); ++it) backward.add(*it);
  EXPECT_EQ(forward.counts(), backward.counts());
  // Counted in two parts and merged, as threads count.
  TermCounter odd, even;
  for (std::size_t k = 0; k < set.size(); ++k) (k % 2 ? odd : even).add(set[k]);
  odd.merge(even);
  EXPECT_EQ(odd.counts(), forward.counts());
  // A structure's own counts, taken out again, leave the others'.
  TermCounts all = forward.counts();
  TermCounter rest;
  for (std::size_t k = 1; k < set.size(); ++k) rest.add(set[k]);
  all.subtract(forward.counts_of(set[0]));
  EXPECT_EQ(all, rest.counts());
  // Orientation pairs count both ways round: the table is symmetric.
  const std::vector<std::uint64_t>& o = forward.counts().of(Term::Orientation);
  for (int a = 0; a < ResidueCount; ++a)
    for (int b = 0; b < ResidueCount; ++b)
      for (int d = 0; d < OrientationDistanceBins; ++d)
        for (int i = 0; i < OrientationAngleBins; ++i)
          for (int j = 0; j < OrientationAngleBins; ++j)
            ASSERT_EQ(o[orientation_cell(a, b, d, i, j)], o[orientation_cell(b, a, d, j, i)]);
  // Counts are whole numbers, so the text must give back exactly the same table.
  for (int t = 0; t < TermCount; ++t) {
    const Term term = static_cast<Term>(t);
    const std::string text = term_counts_text(term, forward.counts().of(term));
    EXPECT_EQ(parse_term_counts(text, term, "counts.txt"), forward.counts().of(term)) << TermNames[static_cast<std::size_t>(t)];
  }
}

TEST(ResidueTerms, CountFilesOfAnotherKindAreRefused) {
  const std::string burial = term_counts_text(Term::Burial, std::vector<std::uint64_t>(BurialCells, 3));
  // Changes the first occurrence only. The text sought must be present: std::string::replace
  // throws when find returns npos.
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  // Each case spoils one thing in a valid burial file whose cells are all 3, except the first,
  // which asks for another term, and the last, which is empty. Cutting at the last TYR drops the
  // final row and leaves 19 of 20.
  for (const auto& [text, term, what] : std::vector<std::tuple<std::string, Term, std::string>>{
           {burial, Term::Orientation, "not the counts of the orientation term"},
           {replaced(burial, "radius 12", "radius 10"), Term::Burial, "counts of other settings"},
           {replaced(burial, "CYS 3", "CYX 3"), Term::Burial, "the row 'CYS' is wanted here"},
           {replaced(burial, "ALA 3 3", "ALA 3 -3"), Term::Burial, "a count must be a whole number"},
           {replaced(burial, "ALA 3 3", "ALA 3 3.5"), Term::Burial, "a count must be a whole number"},
           {burial.substr(0, burial.rfind("TYR")), Term::Burial, "it ends before its last row (19 of 20)"},
           {burial + "TYR 1\n", Term::Burial, "a line after the last row"},
           {"", Term::Burial, "empty"},
       }) {
    try {
      parse_term_counts(text, term, "t.txt");
      ADD_FAILURE() << what;
    } catch (const PotentialError& error) {
      EXPECT_EQ(error.problem, PotentialError::Problem::BadTermCounts);
      EXPECT_NE(error.header.find(what), std::string::npos) << error.header;
    }
  }
}

TEST(ResidueTerms, TheEnergiesOfTheCounts) {
  TermCounts counts;
  // Burial: ALA always at 10 neighbours, GLY half at 10, half at 20.
  counts.of(Term::Burial)[burial_cell(0, 10)] = 4;
  counts.of(Term::Burial)[burial_cell(5, 10)] = 2;
  counts.of(Term::Burial)[burial_cell(5, 20)] = 2;
  PotentialForm form;
  // Entry 0 is burial: weight 2.0, pseudocount 0.1. No other term has counts here.
  form.terms[0] = {2.0, 0.1};
  const TermTables tables = build_term_tables(counts, form);
  ASSERT_TRUE(tables.has(Term::Burial));
  EXPECT_FALSE(tables.has(Term::Orientation));
  // P(10) = 6/8: ALA's expected count at 10 is 4 x 0.75 = 3.
  EXPECT_EQ(tables.of(Term::Burial)[burial_cell(0, 10)], static_cast<float>(2.0 * term_energy(4, 3, 0.1)));
  // P(20) = 2/8, so GLY's expected count at 20 is 4 x 0.25 = 1 against 2 observed. The weight is
  // applied in double and the product then rounded to float.
  EXPECT_EQ(tables.of(Term::Burial)[burial_cell(5, 20)], static_cast<float>(2.0 * term_energy(2, 1, 0.1)));
  EXPECT_EQ(tables.of(Term::Burial)[burial_cell(3, 10)], 0.0f);  // e = 0: no energy
  // The pseudocount is added to both counts: -0.01 x ln(4.3 / 3.3) is about -0.0026, negative
  // because more were seen than expected.
  EXPECT_NEAR(term_energy(4, 3, 0.1), -0.01 * std::log(4.3 / 3.3), 1e-15);
  // With nothing observed the pseudocount keeps the logarithm finite: -0.01 x ln(1 / 4) is about
  // +0.014, a penalty.
  EXPECT_GT(term_energy(0, 3, 1), 0);
}

TEST(ResidueTerms, FormsWithTermsReadBackAndAreOfVersionTwo) {
  const std::string text = form_file_text(AllTerms);
  EXPECT_EQ(text.substr(0, 17), "pairscore-form 2\n");
  EXPECT_EQ(parse_form(text, "form.txt"), AllTerms);
  // A form without terms is still written as version 1.
  EXPECT_EQ(form_file_text(PotentialForm{3, 12, 1}).substr(0, 17), "pairscore-form 1\n");
  PotentialForm back;
  const std::string summary = form_summary(AllTerms);
  std::size_t at = 0;
  while (at < summary.size()) {
    // The last item has no semicolon after it: find gives npos, min turns that into the size, and
    // the next start lies past the end.
    const std::size_t end = std::min(summary.find(';', at), summary.size());
    const std::string item = summary.substr(at, end - at);
    // An empty string means the value was accepted; otherwise the text is the complaint.
    ASSERT_EQ(set_form_value(back, item.substr(0, item.find('=')), item.substr(item.find('=') + 1)), "") << item;
    at = end + 1;
  }
  EXPECT_EQ(back, AllTerms);
  // Term keys need version 2. A weight may be 0, but a pseudocount must be above it.
  for (const auto& [bad, what] : std::vector<std::pair<std::string, std::string>>{
           {"pairscore-form 1\nburial-weight 2\n", "needs version 2"},
           {"pairscore-form 2\nburial-pseudocount 0\n", "above 0"},
           {"pairscore-form 2\nlocal-weight -1\n", "from 0 to 1e6"},
           {"pairscore-form 3\n", "1 and 2 are"},
       }) {
    try {
      parse_form(bad, "f.txt");
      ADD_FAILURE() << bad;
    } catch (const PotentialError& error) {
      EXPECT_NE(error.header.find(what), std::string::npos) << error.header;
    }
  }
}

// A potential directory with terms: the programs' loading, and its scores
// the fast and the plain way alike.
TEST(ResidueTerms, APotentialDirectoryWithTerms) {
  const fs::path dir = testing::scratch_path("terms_potential");
  fs::create_directories(dir);
  // Overwriting lets the test run again over a directory left behind when a fatal assertion
  // returned before the clean-up.
  fs::copy_file(std::string(PAIRSCORE_DATA_DIR) + "/amino.dat", dir / "amino.dat", fs::copy_options::overwrite_existing);
  fs::copy_file(std::string(PAIRSCORE_DATA_DIR) + "/kivex.1", dir / "kivex.1", fs::copy_options::overwrite_existing);
  std::mt19937_64 random(5);
  TermCounter counter;
  for (int k = 0; k < 30; ++k) counter.add(random_residues(random, 150));
  for (int t = 0; t < TermCount; ++t)
    std::ofstream(dir / std::string(TermFileNames[static_cast<std::size_t>(t)]))
        << term_counts_text(static_cast<Term>(t), counter.counts().of(static_cast<Term>(t)));
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the directory is loaded.
  std::ofstream(dir / "form.txt") << form_file_text(AllTerms);
  const Potential potential = Potential::load_directory(dir.string(), true, Log::quiet());
  EXPECT_EQ(potential.form(), AllTerms);
  ASSERT_NE(potential.tables().terms, nullptr);
  Scorer scorer;
  const Structure s = testing::parse(*read_file_bytes(std::string(PAIRSCORE_SOURCE_DIR) + "/examples/native.pdb"));
  const ScoreParts parts = scorer.score_parts(s, potential);
  EXPECT_TRUE(same_bits(parts.total, plain::score_with_terms(s, potential.kinds(), potential.energies(),
                                                             potential.term_tables(), AllTerms)));
  // Two passes that both skipped a term would agree too, so each term must contribute something.
  for (double term : parts.terms) EXPECT_NE(term, 0.0);
  // Without the terms' files, or with one of another term, it is refused.
  fs::remove(dir / "local-counts.txt");
  EXPECT_THROW(Potential::load_directory(dir.string(), true, Log::quiet()), PotentialError);
  // The burial counts under the local term's file name: the file is there, but its contents belong
  // to another term. The copy needs the old file gone, as it does not overwrite.
  fs::copy_file(dir / "burial-counts.txt", dir / "local-counts.txt");
  try {
    Potential::load_directory(dir.string(), true, Log::quiet());
    ADD_FAILURE();
  } catch (const PotentialError& error) {
    EXPECT_EQ(error.problem, PotentialError::Problem::BadTermCounts);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace pairscore
