#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "scoring/distance_bin.h"
#include "scoring/structure.h"

namespace pairscore {

// The later partners of one atom: positions in the structure, distances and
// bins, in ascending order of position.
struct PairHits {
  int count;
  const int* atom;
  const double* distance;
  const int* bin;
};

// Finds every pair of stored atoms in different residues whose distance has a
// bin, in the order i ascending, then j ascending: the same pairs, distances
// and order as the loop over all pairs.
//
// Atoms are taken in blocks of consecutive positions, and blocks in
// superblocks. A block (or superblock) is skipped for a block when the gap
// between their bounding boxes already puts every pair at 15 angstroms or
// more. The gap is computed with the same rounded operations as a distance,
// and rounding is monotonic, so no pair with a bin is ever skipped; atoms with
// a coordinate that is not finite have no bin with any atom and are left out.
class PairSearch {
 public:
  // visit(i, j, d, bin) for each pair, i < j.
  template <typename Visit>
  void for_each_pair(const StructureData& structure, Visit&& visit);

  // The same pairs grouped by their first atom: visit(i, hits) for each atom i
  // in ascending order.
  template <typename Visit>
  void for_each_atom(const StructureData& structure, Visit&& visit);

  // The same search in steps, for callers that look up the pairs' entries in
  // another order than they add them up: prepare the structure, take the runs
  // of atoms near each block, then the hits of each atom against the runs of
  // its block. Atoms are numbered here in structure order, without those
  // whose coordinates are not finite; original(i) is the position in the
  // structure.
  void prepare(const StructureData& structure);
  int searched_atoms() const { return static_cast<int>(original_.size()); }
  int blocks() const { return static_cast<int>(boxes_.size()); }
  static int block_of(int i) { return i / BlockSize; }
  static int block_start(int block) { return block * BlockSize; }
  int original(int i) const { return original_[i]; }
  void near_runs(int block, std::vector<int>& lo, std::vector<int>& hi);
  // The hits stay valid until the next call. `lo` is changed during the call
  // and restored.
  PairHits hits(int i, int* lo, const int* hi, int runs);

  // Whether the AVX-512 kernels are in use (where the processor has them); the
  // tests switch them off to compare both kinds with the plain loop.
  static bool vector_kernels();
  static void set_vector_kernels(bool on);

 private:
  static constexpr int BlockSize = 16;
  static constexpr int SuperBlockSize = 16;  // blocks
  struct Box {
    double lo[3];
    double hi[3];
  };

  void find_near_blocks(int block);
  // Collects, for atom i, the later atoms of later residues within the cutoff
  // squared, in ascending order, with their positions in the structure,
  // distances and bins; returns their number.
  int collect_hits(int i, int* lo, const int* hi, int runs);
  static Box box_of(const std::vector<Box>& boxes, int first, int last);
  static double gap_squared(const Box& a, const Box& b);

  std::vector<int> original_;     // position in the structure of each searched atom
  std::vector<int> residue_;      // its residue
  std::vector<int> first_later_;  // first searched atom of a later residue
  std::vector<double> x_, y_, z_;
  std::vector<Box> boxes_, super_boxes_;
  std::vector<int> near_blocks_;
  std::vector<int> run_lo_, run_hi_;
  std::vector<int> hit_atom_, hit_bin_;
  std::vector<double> hit_d2_, hit_d_;
};

template <typename Visit>
void PairSearch::for_each_pair(const StructureData& structure, Visit&& visit) {
  for_each_atom(structure, [&](int i, const PairHits& hits) {
    for (int h = 0; h < hits.count; ++h)
      if (hits.bin[h] >= 0) visit(i, hits.atom[h], hits.distance[h], hits.bin[h]);
  });
}

template <typename Visit>
void PairSearch::for_each_atom(const StructureData& structure, Visit&& visit) {
  prepare(structure);
  const int n = static_cast<int>(original_.size());
  const int nblocks = static_cast<int>(boxes_.size());
  for (int block = 0; block < nblocks; ++block) {
    run_lo_.clear();
    run_hi_.clear();
    near_runs(block, run_lo_, run_hi_);
    const int block_end = std::min(n, (block + 1) * BlockSize);
    for (int i = block * BlockSize; i < block_end; ++i)
      visit(original_[i], hits(i, run_lo_.data(), run_hi_.data(), static_cast<int>(run_lo_.size())));
  }
}

}  // namespace pairscore
