// The residue quality: the potentials' z-scores averaged where all have one,
// then along each chain over a window that stops at the chain's ends; and
// the definition file that names its potentials.
#include <cmath>

#include "pairscore/potential/potential_error.h"
#include "pairscore/potential/quality_definition.h"
#include "pairscore/scoring/residue_quality.h"
#include "test_structures.h"
#include "test_support.h"

namespace pairscore {
namespace {

using Values = std::vector<std::optional<double>>;

// Residues 1-5 of chain A and 1-3 of chain B, one CA each 3.8 A apart; the
// seventh residue is a water (read, but no atom scored).
Structure two_chains() {
  std::string text;
  for (int r = 1; r <= 5; ++r) text += testing::atom_line("CA", "ALA", r, 3.8 * r, 0, 0, 'A');
  for (int r = 1; r <= 2; ++r) text += testing::atom_line("CA", "GLY", r, 3.8 * r, 5, 0, 'B');
  text += testing::atom_line("O", "HOH", 3, 0, 9, 0, 'B');
  return testing::parse(text);
}

TEST(ResidueQuality, AveragesThePotentialsThenAlongEachChain) {
  const Structure structure = two_chains();
  ASSERT_EQ(structure.nresidues, 8);
  const Values classic = {1, 2, 3, std::nullopt, 5, 10, 20, std::nullopt};
  const Values ranking = {3, 4, 5, 100, 7, 30, 40, std::nullopt};
  // The residues' values: 2, 3, 4, none (one potential has none), 6 | 20, 30, none.
  const Values quality = residue_quality(structure, {classic, ranking}, 1);
  const Values want = {2.5, 3, 3.5, 5, 6, 25, 25, std::nullopt};
  ASSERT_EQ(quality.size(), want.size());
  for (std::size_t r = 0; r < want.size(); ++r) EXPECT_EQ(quality[r], want[r]) << "residue " << r;
  // A window wider than the chain takes the whole chain, and no more.
  EXPECT_EQ(residue_quality(structure, {classic, ranking}, 50)[0], (2.0 + 3 + 4 + 6) / 4);
  EXPECT_EQ(residue_quality(structure, {classic, ranking}, 50)[5], 25);
  // Window 0: each residue's own value.
  EXPECT_EQ(residue_quality(structure, {classic}, 0)[3], std::nullopt);
  EXPECT_EQ(residue_quality(structure, {classic}, 0)[4], 5);
}

TEST(QualityDefinition, ReadsItsPotentialsAndWindow) {
  EXPECT_EQ(parse_quality_definition("pairscore-quality 1\n# a comment\npotential .\npotential ../ranking\nwindow 6\n", "q"),
            (QualityDefinition{{".", "../ranking"}, 6}));
  const std::pair<const char*, const char*> bad[] = {
      {"", "empty"},
      {"pairscore-quality 2\npotential .\n", "not a quality file"},
      {"pairscore-quality 1\n", "no potential named"},
      {"pairscore-quality 1\npotential .\nwindow -1\n", "line 3: window wants a whole number"},
      {"pairscore-quality 1\npotential .\nwindow 2.5\n", "line 3: window wants a whole number"},
      {"pairscore-quality 1\npotentials .\n", "line 2: unknown key potentials"},
  };
  for (const auto& [text, reason] : bad) {
    try {
      parse_quality_definition(text, "q.txt");
      ADD_FAILURE() << "read: " << text;
    } catch (const PotentialError& error) {
      EXPECT_EQ(error.problem, PotentialError::Problem::BadQuality);
      EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
    }
  }
  EXPECT_EQ(read_quality_definition(testing::scratch_path("no-such-quality.txt")), QualityDefinition{});
}

TEST(ResidueQuality, IsTheSameFromEveryShippedPotential) {
  const std::string data = PAIRSCORE_DATA_DIR;
  const Structure native = [&] {
    Structure structure;
    EXPECT_TRUE(StructureReader().read_file(std::string(PAIRSCORE_SOURCE_DIR) + "/examples/native.pdb", structure).ok());
    return structure;
  }();
  std::vector<Values> qualities;
  for (const char* below : {"", "/ranking", "/refined"}) {
    const Potential potential = Potential::load_directory(data + below, true, Log::quiet());
    const QualityPotentials potentials(potential, PotentialDirectory(data + below));
    ASSERT_TRUE(potentials.available()) << below;
    Scorer scorer;
    qualities.push_back(residue_quality(scorer, native, potentials));
    EXPECT_EQ(potentials.uses(potential), std::string(below) != "/refined") << below;
  }
  EXPECT_EQ(qualities[0], qualities[1]);
  EXPECT_EQ(qualities[0], qualities[2]);
  EXPECT_TRUE(std::all_of(qualities[0].begin(), qualities[0].end(), [](const auto& q) { return q && std::isfinite(*q); }));
}

}  // namespace
}  // namespace pairscore
