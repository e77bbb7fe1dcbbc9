#pragma once
// The search for the pairs that a scorer adds up. (Internal to the library.)
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "io/processor.h"
#include "pair_search_kernels.h"
#include "pairscore/potential/distance_bins.h"
#include "pairscore/structure/structure.h"

namespace pairscore {

// Which pairs of stored atoms a search finds: those in different residues
// closer than `cutoff`, but for two atoms of the same chain whose residues lie
// fewer than `min_separation` residues apart in file order, and, with
// `other_runs_only`, two atoms of one unbroken run of residues of a chain
// (a search for the pairs across chains, which then need look only at the
// chain's residues elsewhere in the file).
struct PairRule {
  int min_separation = 1;
  double cutoff = CutoffDistance;  // at most CutoffDistance
  bool other_runs_only = false;
};

// The later partners of one atom: positions in the structure, distances and
// bins, in ascending order of position. Every partner has a bin (0..29).
struct PairHits {
  int count;
  const int* atom;
  const double* distance;
  const int* bin;
};

// Finds the pairs of a rule, in the order i ascending, then j ascending: the
// same pairs, distances and order as the loop over all pairs.
//
// Atoms are taken in blocks of consecutive positions, and blocks in
// superblocks. A block (or superblock) is skipped for a block when the gap
// between their bounding boxes already puts every pair at the cutoff or
// more. The gap is computed with the same rounded operations as a distance,
// and rounding is monotonic, so no pair with a bin is ever skipped; atoms with
// a coordinate that is not finite have no bin with any atom and are left out.
class PairSearch {
 public:
  // With the kernels of `kernels` (the processor's by default).
  explicit PairSearch(KernelSet kernels = processor().kernels) : kernels_(pair_search_kernels(kernels)) {}

  // visit(i, j, d, bin) for each pair, i < j.
  template <typename Visit>
  void for_each_pair(const Structure& structure, const PairRule& rule, Visit&& visit);

  // The same pairs grouped by their first atom: visit(i, hits) for each atom i
  // in ascending order.
  template <typename Visit>
  void for_each_atom(const Structure& structure, const PairRule& rule, Visit&& visit);

  // The same pairs as cells of a table laid out [row][column][bin]:
  // visit(i, count, cells) for each atom i in ascending order, with
  // cells[h] = rows[i] + columns[j] + bin for its partners j in ascending
  // order. (Every hit has a bin: its squared distance is below the cutoff
  // squared, at most 225, and the square root of the largest double below
  // 225 is below 15.)
  template <typename Visit>
  void for_each_atom_cells(const Structure& structure, const PairRule& rule, const int* rows, const int* columns,
                           Visit&& visit);

 private:
  static constexpr int BlockSize = 16;
  static constexpr int SuperBlockSize = 16;  // blocks
  static constexpr int KernelPadding = 8;     // coordinates past the last atom
  struct Box {
    double lo[3];
    double hi[3];
  };

  // Takes the atoms with finite coordinates; their hits will carry tags[atom]
  // (the atom's position when tags is null).
  void prepare(const Structure& structure, const PairRule& rule, const int* tags);
  // For each searched atom, where its candidates begin (first_scored_) and,
  // for the rare residue whose excluded neighbours are not all next to it
  // (a chain that changes and comes back within the separation), the atoms
  // to leave out.
  void prepare_separation(const Structure& structure, const PairRule& rule);
  // each_atom(i) for each searched atom i in ascending order, with the runs
  // of its block's near blocks found.
  template <typename EachAtom>
  void for_each_searched_atom(EachAtom&& each_atom);
  void find_near_blocks(int block);
  // The near blocks as runs of consecutive atoms.
  void find_near_runs();
  // Finds, for atom i, the later atoms of later residues within the cutoff
  // squared, in ascending order: their tags and squared distances; returns
  // their number.
  int find_hits(int i);
  // The same with their distances and bins.
  int collect_hits(int i);
  // The same hits as table cells (into hit_bin_), without their distances.
  int collect_cells(int i, int row);
  static Box box_of(const std::vector<Box>& boxes, int first, int last);
  static double gap_squared(const Box& a, const Box& b);

  std::vector<int> original_;     // position in the structure of each searched atom
  std::vector<int> tag_;          // what its hits carry
  std::vector<int> residue_;      // its residue
  std::vector<int> first_scored_;  // first searched atom of a later residue that the rule scores
  std::vector<int> scattered_;     // per searched atom: -1, or its residue's entry in scattered_runs_first_
  std::vector<int> scattered_runs_first_, scattered_lo_, scattered_hi_;  // the atoms to leave out, as runs
  std::vector<int> clipped_lo_, clipped_hi_;                           // candidate runs without them
  double cutoff_squared_ = CutoffSquared;
  std::vector<double> x_, y_, z_;
  std::vector<Box> boxes_, super_boxes_;
  std::vector<double> box_lo_[3], box_hi_[3];  // boxes_ axis by axis, whole superblocks
  std::vector<int> near_super_first_, near_super_;  // superblocks near each, by superblock
  std::vector<int> near_blocks_;
  std::vector<int> run_lo_, run_hi_;
  // Room for the hits of one atom, never filled beforehand: an atom has far
  // fewer partners than the structure has atoms, and a page that is never
  // written is never taken.
  template <typename T>
  class HitBuffer {
   public:
    void ensure(std::size_t count) {
      if (count > capacity_) {
        values_.reset(new T[count]);
        capacity_ = count;
      }
    }
    T* data() { return values_.get(); }

   private:
    std::unique_ptr<T[]> values_;
    std::size_t capacity_ = 0;
  };
  HitBuffer<int> hit_atom_, hit_bin_;
  HitBuffer<double> hit_d2_, hit_d_;
  PairSearchKernels kernels_;
};

template <typename Visit>
void PairSearch::for_each_pair(const Structure& structure, const PairRule& rule, Visit&& visit) {
  for_each_atom(structure, rule, [&](int i, const PairHits& hits) {
    for (int h = 0; h < hits.count; ++h) visit(i, hits.atom[h], hits.distance[h], hits.bin[h]);
  });
}

template <typename EachAtom>
void PairSearch::for_each_searched_atom(EachAtom&& each_atom) {
  const int n = static_cast<int>(original_.size());
  const int nblocks = static_cast<int>(boxes_.size());
  for (int block = 0; block < nblocks; ++block) {
    find_near_blocks(block);
    find_near_runs();
    const int block_end = std::min(n, (block + 1) * BlockSize);
    for (int i = block * BlockSize; i < block_end; ++i) each_atom(i);
  }
}

template <typename Visit>
void PairSearch::for_each_atom(const Structure& structure, const PairRule& rule, Visit&& visit) {
  prepare(structure, rule, nullptr);
  for_each_searched_atom([&](int i) {
    const int hits = collect_hits(i);
    visit(original_[i], PairHits{hits, hit_atom_.data(), hit_d_.data(), hit_bin_.data()});
  });
}

template <typename Visit>
void PairSearch::for_each_atom_cells(const Structure& structure, const PairRule& rule, const int* rows,
                                     const int* columns, Visit&& visit) {
  prepare(structure, rule, columns);
  for_each_searched_atom([&](int i) {
    const int hits = collect_cells(i, rows[original_[i]]);
    visit(original_[i], hits, static_cast<const int*>(hit_bin_.data()));
  });
}

}  // namespace pairscore
