// Residue statistics: each structure scored by the potential derived without
// it, exactly as a pair-count file of the other structures would score it;
// the file that keeps them, and the z-scores.
#include "pairscore/scoring/statistics_builder.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "pairscore/io/file_bytes.h"
#include "pairscore/potential/potential.h"
#include "pairscore/potential/potential_error.h"
#include "test_support.h"
#include "test_structures.h"

namespace pairscore {
namespace {

namespace fs = std::filesystem;

std::vector<Structure> example_structures() {
  std::vector<Structure> structures;
  StructureReader reader;
  for (const char* name : {"1ejg.pdb", "native.pdb", "decoy1_8.pdb", "decoy1_26.pdb"}) {
    structures.emplace_back();
    EXPECT_TRUE(reader.read_file(std::string(PAIRSCORE_SOURCE_DIR) + "/examples/" + name, structures.back()).ok());
  }
  structures.emplace_back(testing::parse(*read_file_bytes(std::string(PAIRSCORE_SOURCE_DIR) + "/tests/data/three_chains.pdb")));
  return structures;
}

TEST(Statistics, EachStructureIsScoredByThePotentialOfTheOthersToTheBit) {
  KindMapTable kinds;
  parse_kind_map(*read_file_bytes(std::string(PAIRSCORE_DATA_DIR) + "/amino.dat"), "amino.dat", kinds);
  const std::vector<Structure> structures = example_structures();
  for (const PotentialForm& form : {PotentialForm{}, PotentialForm{3, 12, 1}}) {
    PairCounter all(kinds, form.min_separation);
    for (const Structure& s : structures) all.add(s);
    StatisticsBuilder builder(kinds, form, all);
    Scorer scorer;
    for (std::size_t k = 0; k < structures.size(); ++k) {
      builder.add(structures[k]);
      // The potential a pair-count file of the others gives.
      PairCounter others(kinds, form.min_separation);
      for (std::size_t o = 0; o < structures.size(); ++o)
        if (o != k) others.add(structures[o]);
      PairPotentialTable energies;
      build_pair_potential_from_text(others.file_text(), kinds.nkind, true, energies, form);
      const ScoringTables tables{kinds, energies, form};
      const double want = scorer.score(structures[k], tables);
      const double got = builder.last_total();
      EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << k << " " << form_summary(form) << ": " << got << " " << want;
      EXPECT_EQ(builder.last_residue_energies(), scorer.residue_score(structures[k], tables).residues) << k;
    }
    const ResidueStatistics stats = builder.finish("", "");
    EXPECT_EQ(stats.structures, 5);
    // Scored in two parts, the second part first, and merged, as threads score.
    StatisticsBuilder head(kinds, form, all), tail(kinds, form, all);
    for (std::size_t k = 0; k < structures.size(); ++k) (k < 2 ? head : tail).add(structures[k]);
    tail.merge(head);
    EXPECT_EQ(statistics_file_text(tail.finish("", "")), statistics_file_text(stats)) << form_summary(form);
    long long residues = 0;
    for (const ResidueStatistics::Residue& type : stats.residues) residues += type.count;
    long long scored = 0;  // the residues of the 20 with a scored atom
    for (const Structure& s : structures) {
      std::vector<bool> seen(static_cast<std::size_t>(s.nresidues), false);
      for (int a = 0; a < s.natoms; ++a) seen[static_cast<std::size_t>(s.atom_residue[a])] = true;
      for (int r = 0; r < s.nresidues; ++r) scored += seen[static_cast<std::size_t>(r)] && find_residue(s.residue_name[r]) >= 0;
    }
    EXPECT_EQ(residues, scored);
  }
}

std::string without_line(const std::string& text, const std::string& start) {
  const std::size_t at = text.find("\n" + start);
  return text.substr(0, at + 1) + text.substr(text.find('\n', at + 1) + 1);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

TEST(Statistics, TheFileReadsBackAndItsErrorsAreNamed) {
  ResidueStatistics stats;
  stats.counts_name = "kivex.1";
  stats.counts_size = 123;
  stats.counts_crc = 0xdeadbeef;
  stats.form = PotentialForm{3, 12, 1};
  stats.structures = 7;
  stats.total_intercept = 33.25;
  stats.total_slope = -1.75;
  stats.total_spread = 0.125;
  stats.shortest = 30;
  stats.longest = 200;
  stats.residues[4] = {10, -3.5, 1.25};
  const std::string text = statistics_file_text(stats);
  const ResidueStatistics back = parse_statistics(text, "residue-stats.txt");
  EXPECT_EQ(statistics_file_text(back), text);
  EXPECT_EQ(back.counts_crc, 0xdeadbeefu);
  EXPECT_EQ(back.form, stats.form);
  // z-scores: of a residue against its type, of a total against natives of its length.
  EXPECT_EQ(*back.residue_zscore("PHE", -1.0), (-1.0 + 3.5) / 1.25);
  EXPECT_FALSE(back.residue_zscore("ALA", -1.0));  // never seen
  EXPECT_FALSE(back.residue_zscore("HOH", -1.0));
  EXPECT_EQ(*back.total_zscore(-150, 100), (-150 - (33.25 - 175)) / (0.125 * 100));
  EXPECT_FALSE(back.total_zscore(-150, 0));
  EXPECT_FALSE(back.total_zscore(-15, 10));  // shorter than every training structure
  EXPECT_FALSE(back.total_zscore(-1500, 201));
  EXPECT_TRUE(back.total_zscore(-1500, 200));
  for (const auto& [bad, what] : std::vector<std::pair<std::string, std::string>>{
           {"", "line 0: the syntax line"},
           {"pairscore-residue-statistics 3\n", "line 1: not a residue-statistics file"},
           {text + "term-counts burial-counts.txt size 1 crc32 0\n", "unknown line 'term-counts'"},  // version 1
           {text + "residue XYZ 1 2 3\n", "unknown residue XYZ"},
           {text + "residue PHE 1 2 3\n", "PHE is given twice"},
           {text + "mystery 1\n", "unknown line 'mystery'"},
           {text + "lengths 20 10\n", "the lengths line wants"},
           {without_line(text, "residue TYR"), "no residue line for TYR"},
           {without_line(without_line(text, "residue ALA"), "residue CYS"), "no residue line for ALA CYS"},
           {replaced(text, "residue PHE 10 -3.5 1.25", "residue PHE 10 -3.5 0"), "PHE has a standard deviation of 0"},
           {replaced(text, "c 0.125", "c 0"), "c > 0"},
       }) {
    try {
      parse_statistics(bad, "s.txt");
      ADD_FAILURE() << what;
    } catch (const PotentialError& error) {
      EXPECT_EQ(error.problem, PotentialError::Problem::BadStatistics);
      EXPECT_NE(error.header.find(what), std::string::npos) << error.header;
    }
  }
}

// Statistics name every count file they were made from, the terms' too: a
// potential whose term counts have changed refuses them, as one whose pair
// counts have changed does.
TEST(Statistics, AreTiedToTheTermCountFiles) {
  const fs::path dir = testing::scratch_path("ranking");
  fs::remove_all(dir);
  fs::copy(std::string(PAIRSCORE_DATA_DIR) + "/ranking", dir);
  const std::string stats_path = (dir / "residue-stats.txt").string();
  const std::string stats_text = *read_file_bytes(stats_path);
  const ResidueStatistics stats = parse_statistics(stats_text, stats_path);
  ASSERT_EQ(stats.term_files.size(), 3u);
  EXPECT_EQ(stats.term_files[0].name, "burial-counts.txt");
  EXPECT_EQ(statistics_file_text(stats), stats_text);
  EXPECT_TRUE(Potential::load_directory(dir.string(), true, Log::quiet()).statistics());
  auto refusal = [&] {
    try {
      Potential::load_directory(dir.string(), true, Log::quiet());
    } catch (const PotentialError& error) {
      return error.header;
    }
    return std::string("loaded");
  };
  // A statistics file that names no term files: made before they were named.
  const std::string version_1 = replaced(
      without_line(without_line(without_line(stats_text, "term-counts"), "term-counts"), "term-counts"),
      "pairscore-residue-statistics 2", "pairscore-residue-statistics 1");
  { std::ofstream(stats_path) << version_1; }
  EXPECT_NE(refusal().find("they belong to other term counts (none named;"), std::string::npos) << refusal();
  // Burial counts of another training set.
  { std::ofstream(stats_path) << stats_text; }
  const std::string burial = (dir / "burial-counts.txt").string();
  std::string counts = *read_file_bytes(burial);
  const std::size_t digit = counts.find_first_of("123456789", counts.find('\n', counts.find("ALA")));
  counts[digit] = counts[digit] == '9' ? '8' : static_cast<char>(counts[digit] + 1);
  { std::ofstream(burial) << counts; }
  EXPECT_NE(refusal().find("they belong to other term counts (burial-counts.txt of"), std::string::npos) << refusal();
  fs::remove_all(dir);
}

// Structures of one length give a fit without a length slope, said in a
// note; one structure gives statistics that are refused, never written.
TEST(Statistics, OneLengthHasNoSlopeAndOneStructureIsTooFew) {
  // A map of few kinds, so that three structures leave no kind pair without reference counts.
  KindMapTable kinds;
  parse_kind_map(*read_file_bytes(std::string(PAIRSCORE_SOURCE_DIR) + "/tests/data/potential/amino.dat"), "amino.dat",
                 kinds);
  std::vector<Structure> structures = example_structures();
  structures.erase(structures.begin());       // 1ejg, another protein
  structures.pop_back();                      // three chains
  PairCounter all(kinds, 1);
  for (const Structure& s : structures) all.add(s);
  StatisticsBuilder builder(kinds, PotentialForm{}, all);
  for (const Structure& s : structures) builder.add(s);
  std::string note;
  const ResidueStatistics stats = builder.finish("kivex.1", all.file_text(), &note);
  EXPECT_NE(note.find("no length slope"), std::string::npos) << note;
  EXPECT_EQ(stats.total_intercept, 0);
  EXPECT_EQ(statistics_problem(stats), "");
  EXPECT_NO_THROW(parse_statistics(statistics_file_text(stats), "s.txt"));
  EXPECT_TRUE(stats.total_zscore(-150, 127));
  StatisticsBuilder one(kinds, PotentialForm{}, all);
  one.add(structures[0]);
  EXPECT_NE(statistics_problem(one.finish("kivex.1", all.file_text())), "");
}

}  // namespace
}  // namespace pairscore
