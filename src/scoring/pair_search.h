#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "scoring/distance_bin.h"
#include "scoring/structure.h"

namespace pairscore {

// Squared distances from (xi, yi, zi) to points [0, count), each computed as
// (dx*dx + dy*dy) + dz*dz with dx = x[k] - xi, exactly as a plain loop would.
void squared_distances(const double* x, const double* y, const double* z, int count, double xi, double yi,
                       double zi, double* out);

// Finds every pair of stored atoms in different residues whose distance has a
// bin, and calls visit(i, j, d, bin) with i < j, in the order i ascending, then
// j ascending: the same pairs in the same order as the loop over all pairs.
//
// Atoms are taken in blocks of consecutive positions; a block pair is skipped
// when the gap between the blocks' bounding boxes already puts every pair at
// 15 angstroms or more. The gap is computed with the same rounded operations as
// the distances, and rounding is monotonic, so no pair with a bin is skipped.
// Atoms with a coordinate that is not finite have no bin with any atom.
class PairSearch {
 public:
  template <typename Visit>
  void for_each_pair(const StructureData& structure, Visit&& visit);

 private:
  static constexpr int BlockSize = 16;
  struct Box {
    double lo[3];
    double hi[3];
  };

  void prepare(const StructureData& structure);
  static double gap_squared(const Box& a, const Box& b);
  static double gap_squared(const Box& box, double x, double y, double z);

  std::vector<int> original_;    // position in Structure of each searched atom
  std::vector<int> residue_;     // its residue
  std::vector<int> first_later_; // first searched atom of a later residue
  std::vector<double> x_, y_, z_;
  std::vector<Box> boxes_;
  std::vector<int> near_blocks_;
  std::vector<double> squared_;
};

template <typename Visit>
void PairSearch::for_each_pair(const StructureData& structure, Visit&& visit) {
  prepare(structure);
  const int n = static_cast<int>(original_.size());
  const int nblocks = static_cast<int>(boxes_.size());
  for (int bi = 0; bi < nblocks; ++bi) {
    near_blocks_.clear();
    for (int bj = bi; bj < nblocks; ++bj)
      if (gap_squared(boxes_[bi], boxes_[bj]) < CutoffSquared) near_blocks_.push_back(bj);
    const int block_end = std::min(n, (bi + 1) * BlockSize);
    for (int i = bi * BlockSize; i < block_end; ++i) {
      const double xi = x_[i], yi = y_[i], zi = z_[i];
      const int first = first_later_[i];
      for (int bj : near_blocks_) {
        const int lo = std::max(bj * BlockSize, first);
        const int hi = std::min(n, (bj + 1) * BlockSize);
        if (lo >= hi || !(gap_squared(boxes_[bj], xi, yi, zi) < CutoffSquared)) continue;
        squared_distances(&x_[lo], &y_[lo], &z_[lo], hi - lo, xi, yi, zi, squared_.data());
        for (int j = lo; j < hi; ++j) {
          const double d2 = squared_[j - lo];
          if (!(d2 < CutoffSquared)) continue;
          const double d = std::sqrt(d2);
          const int bin = distance_bin(d);
          if (bin >= 0) visit(original_[i], original_[j], d, bin);
        }
      }
    }
  }
}

}  // namespace pairscore
