// One potential shared by threads that each score their own structures with a
// reader and a scorer of their own: the totals are those of one thread, bit
// for bit. (Run under ThreadSanitizer as well.)
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "pairscore/potential/potential.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/structure/structure_reader.h"
#include "test_support.h"

namespace pairscore {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> example_files() {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(fs::path(PAIRSCORE_DATA_DIR) / ".." / "examples"))
    if (entry.path().extension() == ".pdb") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<double> totals(const Potential& potential, const std::vector<std::string>& files, int rounds) {
  StructureReader reader;
  Scorer scorer;
  Structure structure;
  std::vector<double> result;
  for (int round = 0; round < rounds; ++round)
    for (const std::string& file : files) {
      EXPECT_TRUE(reader.read_file(file, structure).ok()) << file;
      result.push_back(scorer.score(structure, potential));
    }
  return result;
}

TEST(Threads, ShareOnePotentialAndScoreAsOneThreadDoes) {
  const Potential potential = Potential::load_directory(PAIRSCORE_DATA_DIR, true, Log::quiet());
  const std::vector<std::string> files = example_files();
  ASSERT_GE(files.size(), 2u);
  // Each thread takes the files in its own order, so that they score different structures at once.
  std::vector<std::string> reversed(files.rbegin(), files.rend());
  const std::vector<double> one_thread = totals(potential, files, 1);
  std::vector<double> forward, backward;
  std::thread first([&] { forward = totals(potential, files, 3); });
  std::thread second([&] { backward = totals(potential, reversed, 3); });
  first.join();
  second.join();
  ASSERT_EQ(forward.size(), 3 * files.size());
  ASSERT_EQ(backward.size(), 3 * files.size());
  for (std::size_t k = 0; k < forward.size(); ++k) {
    const std::size_t f = k % files.size();
    EXPECT_EQ(std::memcmp(&forward[k], &one_thread[f], sizeof(double)), 0) << files[f];
    EXPECT_EQ(std::memcmp(&backward[k], &one_thread[files.size() - 1 - f], sizeof(double)), 0) << reversed[f];
  }
}

}  // namespace
}  // namespace pairscore
