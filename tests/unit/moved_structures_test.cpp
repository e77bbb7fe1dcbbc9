// Coordinates of 1000 angstroms or more fill their eight columns and touch the
// field before them ("  41.7931045.458"): each field is read on its own.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "pairscore/io/file_bytes.h"
#include "pairscore/potential/potential.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/structure/structure_reader.h"
#include "plain.h"
#include "test_support.h"
#include "test_structures.h"

namespace pairscore {
namespace {

// The text with every ATOM line's coordinates moved by `shift` along `axis`,
// written back as %8.3f into their fields.
std::string moved(const std::string& text, int axis, double shift) {
  std::string out;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(begin, end - begin);
    begin = end;
    if (line.starts_with("ATOM") && line.size() > 54) {
      double xyz[3];
      for (int k = 0; k < 3; ++k) xyz[k] = std::strtod(line.substr(30 + 8 * k, 8).c_str(), nullptr);
      xyz[axis] += shift;
      char fields[32];
      std::snprintf(fields, sizeof fields, "%8.3f%8.3f%8.3f", xyz[0], xyz[1], xyz[2]);
      line.replace(30, 24, fields);
    }
    out += line;
  }
  return out;
}

TEST(MovedStructures, FieldsThatFillTheirColumnsAreReadApart) {
  const auto native = read_file_bytes(std::string(PAIRSCORE_SOURCE_DIR) + "/examples/native.pdb");
  ASSERT_TRUE(native);
  const std::string text(native->begin(), native->end());
  const Potential potential = Potential::load_directory(PAIRSCORE_DATA_DIR, true, Log::quiet());
  Scorer scorer;
  const Structure unmoved_structure = testing::parse(text);
  const double unmoved = scorer.score(unmoved_structure, potential);
  for (double shift : {1000.0, 5000.0, -999.0})
    for (int axis = 0; axis < 3; ++axis) {
      const std::string what = "axis " + std::to_string(axis) + " by " + std::to_string(shift);
      const std::string moved_text = moved(text, axis, shift);
      const Structure s = testing::parse(moved_text);
      ASSERT_GT(s.natoms, 0) << what;
      // Each atom's coordinates are the numbers its three fields hold.
      const Structure& before = unmoved_structure;
      ASSERT_EQ(s.natoms, before.natoms) << what;
      for (int a = 0; a < s.natoms; ++a)
        for (int k = 0; k < 3; ++k) {
          char field[16];
          std::snprintf(field, sizeof field, "%8.3f", before.atom_xyz[a][k] + (k == axis ? shift : 0.0));
          ASSERT_EQ(s.atom_xyz[a][k], std::strtod(field, nullptr)) << what << ", atom " << a;
        }
      // A total does not depend on where the molecule lies, but for rounding at bin edges.
      EXPECT_NEAR(scorer.score(s, potential), unmoved, 1e-3) << what;
    }
}

// The plain reference reads the fields by the same rule.
TEST(MovedStructures, ThePlainReaderReadsTheSameFields) {
  const std::string path = testing::scratch_path("moved.pdb");
  const std::string text = testing::atom_line("CA", "ALA", 1, 41.793, 1045.458, -999.5) +
                           testing::atom_line("CB", "ALA", 1, 1000.0, 9999.999, 1.0) +
                           testing::atom_line("N", "ALA", 1, 1.5, -2.25, 3.0);
  {
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(file);
    std::fputs(text.c_str(), file);
    std::fclose(file);
  }
  Structure plain_structure;
  ASSERT_TRUE(plain::read_structure(path, plain_structure, Log::quiet()));
  const Structure s = testing::parse(text);
  ASSERT_EQ(s.natoms, 3);
  ASSERT_EQ(plain_structure.natoms, 3);
  const std::array<double, 3> expected[] = {{41.793, 1045.458, -999.5}, {1000.0, 9999.999, 1.0}, {1.5, -2.25, 3.0}};
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(s.atom_xyz[a], expected[a]) << a;
    EXPECT_EQ(plain_structure.atom_xyz[a], expected[a]) << a;
  }
  std::remove(path.c_str());
}

}  // namespace
}  // namespace pairscore
