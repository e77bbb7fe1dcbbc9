// The vector kernels of the pair search against the portable ones, on the
// squared distances where a cheaper square root could put a pair in the
// wrong bin: at and beside every bin's edge.
#include "scoring/pair_search_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace pairscore {
namespace {

std::vector<double> squared_distances_at_edges() {
  std::vector<double> d2{0.0, 1e-300, 4.9e-324, 1e-40, 1e-20, std::nextafter(CutoffSquared, 0.0)};
  for (int edge = 1; edge < DistanceBinCount; ++edge) {
    const double at = 0.25 * edge * edge;  // (edge / 2)^2, exact: its root is the edge
    double below = at, above = at;
    for (int step = 0; step < 200; ++step) {
      d2.push_back(below = std::nextafter(below, 0.0));
      d2.push_back(above = std::nextafter(above, 1000.0));
    }
    d2.push_back(at);
    // Roots a little off the edge, both sides, where single precision rounds to it.
    for (double off : {1e-7, 1e-6, 3e-6, 1e-5, 3e-5})
      for (double root : {0.5 * edge - off, 0.5 * edge + off}) d2.push_back(root * root);
  }
  std::mt19937_64 random(17);
  std::uniform_real_distribution<double> anywhere(0.0, CutoffSquared);
  for (int k = 0; k < 100000; ++k) d2.push_back(anywhere(random));
  // Coordinates of three decimals, as files have them.
  for (int k = 0; k < 100000; ++k) {
    double sum = 0;
    for (int axis = 0; axis < 3; ++axis) {
      const double d = static_cast<double>(static_cast<int>(random() % 17321) - 8660) / 1000.0;
      sum = axis == 0 ? d * d : sum + d * d;
    }
    if (sum < CutoffSquared) d2.push_back(sum);
  }
  return d2;
}

TEST(PairSearchKernels, CellsAreThePortableCellsAtEveryBinEdge) {
  const std::vector<double> d2 = squared_distances_at_edges();
  std::vector<int> column(d2.size());
  for (std::size_t k = 0; k < column.size(); ++k) column[k] = static_cast<int>(k % 167) * DistanceBinCount;
  const int row = 5 * 167 * DistanceBinCount;
  std::vector<int> expected(d2.size());
  portable_cells(d2.data(), static_cast<int>(d2.size()), column.data(), row, expected.data());
  int checked = 0;
  for (KernelSet set : {KernelSet::Avx2, KernelSet::Avx512}) {
    if (processor().kernels < set) continue;
    const PairSearchKernels kernels = pair_search_kernels(set);
    // In runs of every length up to 40, as the search hands them over, with room past each.
    for (std::size_t start = 0, length = 1; start < d2.size(); start += length, length = length % 40 + 1) {
      const std::size_t count = std::min(length, d2.size() - start);
      std::vector<double> hits(d2.begin() + static_cast<std::ptrdiff_t>(start),
                               d2.begin() + static_cast<std::ptrdiff_t>(start + count));
      std::vector<int> columns(column.begin() + static_cast<std::ptrdiff_t>(start),
                               column.begin() + static_cast<std::ptrdiff_t>(start + count));
      hits.resize(count + 16, 0.0);
      columns.resize(count + 16, 0);
      std::vector<int> cells(count + 16, -1);
      kernels.cells(hits.data(), static_cast<int>(count), columns.data(), row, cells.data());
      for (std::size_t h = 0; h < count; ++h)
        ASSERT_EQ(cells[h], expected[start + h]) << kernel_set_name(set) << ": d2 " << hits[h];
    }
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "no vector kernels on this processor or build";
}

}  // namespace
}  // namespace pairscore
