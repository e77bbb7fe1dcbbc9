#include "pair_search.h"

#include <limits>

namespace pairscore {

void PairSearch::prepare(const Structure& structure, const PairRule& rule, const int* tags) {
  cutoff_squared_ = rule.cutoff * rule.cutoff;
  original_.clear();
  tag_.clear();
  residue_.clear();
  x_.clear();
  y_.clear();
  z_.clear();
  // Grown once, not by doubling: a fresh process takes every page it fills.
  const auto room = static_cast<std::size_t>(structure.natoms) + KernelPadding;
  for (std::vector<int>* v : {&original_, &tag_, &residue_}) v->reserve(room);
  for (std::vector<double>* v : {&x_, &y_, &z_}) v->reserve(room);
  for (int a = 0; a < structure.natoms; ++a) {
    const auto& xyz = structure.atom_xyz[a];
    if (!(std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]))) continue;
    original_.push_back(a);
    tag_.push_back(tags ? tags[a] : a);
    residue_.push_back(structure.atom_residue[a]);
    x_.push_back(xyz[0]);
    y_.push_back(xyz[1]);
    z_.push_back(xyz[2]);
  }
  const int n = static_cast<int>(original_.size());
  // Room past the last atom, so that the vector kernels read whole vectors at
  // the end of a run (the lanes past it are never hits).
  for (int pad = 0; pad < KernelPadding; ++pad) {
    tag_.push_back(0);
    x_.push_back(0);
    y_.push_back(0);
    z_.push_back(0);
  }
  prepare_separation(structure, rule);

  boxes_.clear();
  for (int start = 0; start < n; start += BlockSize) {
    Box box{{x_[start], y_[start], z_[start]}, {x_[start], y_[start], z_[start]}};
    for (int k = start + 1; k < std::min(n, start + BlockSize); ++k) {
      const double p[3] = {x_[k], y_[k], z_[k]};
      for (int axis = 0; axis < 3; ++axis) {
        box.lo[axis] = std::min(box.lo[axis], p[axis]);
        box.hi[axis] = std::max(box.hi[axis], p[axis]);
      }
    }
    boxes_.push_back(box);
  }
  const int nblocks = static_cast<int>(boxes_.size());
  // The boxes axis by axis as well, padded to whole superblocks with empty
  // boxes (nothing is near them), for comparing a box with sixteen at once.
  const std::size_t padded = static_cast<std::size_t>(nblocks + SuperBlockSize - 1) / SuperBlockSize * SuperBlockSize;
  for (int axis = 0; axis < 3; ++axis) {
    box_lo_[axis].assign(padded, std::numeric_limits<double>::infinity());
    box_hi_[axis].assign(padded, -std::numeric_limits<double>::infinity());
    for (int b = 0; b < nblocks; ++b) {
      box_lo_[axis][b] = boxes_[b].lo[axis];
      box_hi_[axis][b] = boxes_[b].hi[axis];
    }
  }
  super_boxes_.clear();
  for (int first = 0; first < nblocks; first += SuperBlockSize)
    super_boxes_.push_back(box_of(boxes_, first, std::min(nblocks, first + SuperBlockSize)));
  // For each superblock, the same and later superblocks near it. A block's box
  // lies inside its superblock's, so the gap from the block to a superblock
  // is never smaller (rounding is monotonic): the others can be passed over
  // without looking at them block by block.
  const int nsuper = static_cast<int>(super_boxes_.size());
  near_super_first_.assign(1, 0);
  near_super_.clear();
  for (int s = 0; s < nsuper; ++s) {
    for (int t = s; t < nsuper; ++t)
      if (gap_squared(super_boxes_[s], super_boxes_[t]) < cutoff_squared_) near_super_.push_back(t);
    near_super_first_.push_back(static_cast<int>(near_super_.size()));
  }
  const auto hit_room = static_cast<std::size_t>(n) + 16;
  hit_atom_.ensure(hit_room);
  hit_d2_.ensure(hit_room);
  hit_d_.ensure(hit_room);
  hit_bin_.ensure(hit_room);
}

PairSearch::Box PairSearch::box_of(const std::vector<Box>& boxes, int first, int last) {
  Box box = boxes[first];
  for (int k = first + 1; k < last; ++k)
    for (int axis = 0; axis < 3; ++axis) {
      box.lo[axis] = std::min(box.lo[axis], boxes[k].lo[axis]);
      box.hi[axis] = std::max(box.hi[axis], boxes[k].hi[axis]);
    }
  return box;
}

void PairSearch::find_near_blocks(int block) {
  near_blocks_.clear();
  const Box& own = boxes_[block];
  const int own_super = block / SuperBlockSize;
  for (int k = near_super_first_[own_super]; k < near_super_first_[own_super + 1]; ++k) {
    const int super = near_super_[k];
    if (!(gap_squared(own, super_boxes_[super]) < cutoff_squared_)) continue;
    const int first = super * SuperBlockSize;
    unsigned near = 0;
    if (kernels_.near_boxes) {
      const double* lo[3] = {box_lo_[0].data() + first, box_lo_[1].data() + first, box_lo_[2].data() + first};
      const double* hi[3] = {box_hi_[0].data() + first, box_hi_[1].data() + first, box_hi_[2].data() + first};
      near = kernels_.near_boxes(own.lo, own.hi, lo, hi, cutoff_squared_);
    } else {
      for (int k = 0; k < SuperBlockSize && first + k < static_cast<int>(boxes_.size()); ++k)
        near |= static_cast<unsigned>(gap_squared(own, boxes_[first + k]) < cutoff_squared_) << k;
    }
    if (block > first) near &= ~0u << (block - first);  // blocks before this one are done
    for (; near; near &= near - 1) near_blocks_.push_back(first + __builtin_ctz(near));
  }
}

void PairSearch::find_near_runs() {
  const int n = static_cast<int>(original_.size());
  run_lo_.clear();
  run_hi_.clear();
  for (int other : near_blocks_) {
    const int lo = other * BlockSize, hi = std::min(n, lo + BlockSize);
    if (!run_hi_.empty() && run_hi_.back() == lo)
      run_hi_.back() = hi;
    else {
      run_lo_.push_back(lo);
      run_hi_.push_back(hi);
    }
  }
}

void PairSearch::prepare_separation(const Structure& structure, const PairRule& rule) {
  const int n = static_cast<int>(original_.size());
  first_scored_.resize(n);
  scattered_.assign(n, -1);
  scattered_runs_first_.assign(1, 0);
  scattered_lo_.clear();
  scattered_hi_.clear();
  // The first searched atom of residue `residue` or a later one.
  auto first_atom_of = [&](int residue) {
    return static_cast<int>(std::lower_bound(residue_.begin(), residue_.end(), residue) - residue_.begin());
  };
  const std::vector<std::string>& chain = structure.residue_chain;
  int run_end = 0;  // of the chain's run of residues that r is in
  for (int i = 0; i < n; ++i) {
    const int r = residue_[i];
    if (i > 0 && residue_[i - 1] == r) {
      first_scored_[i] = first_scored_[i - 1];
      scattered_[i] = scattered_[i - 1];
      continue;
    }
    // The residues after r left out: those of its chain fewer than
    // min_separation residues on, which are usually all next to it.
    const int limit = std::min(r + rule.min_separation, structure.nresidues);
    int next = r + 1;
    while (next < limit && chain[next] == chain[r]) ++next;
    if (rule.other_runs_only) {
      // The end of r's run, found once for the whole run.
      if (run_end <= r) {
        run_end = r + 1;
        while (run_end < structure.nresidues && chain[run_end] == chain[r]) ++run_end;
      }
      next = std::max(next, run_end);
    }
    first_scored_[i] = first_atom_of(next);
    for (int q = next; q < limit; ++q) {
      if (chain[q] != chain[r]) continue;
      if (scattered_[i] < 0) scattered_[i] = static_cast<int>(scattered_runs_first_.size()) - 1;
      scattered_lo_.push_back(first_atom_of(q));
      scattered_hi_.push_back(first_atom_of(q + 1));
    }
    if (scattered_[i] >= 0) scattered_runs_first_.push_back(static_cast<int>(scattered_lo_.size()));
  }
}

int PairSearch::find_hits(int i) {
  // Only atoms of later residues that the rule scores: runs start at the first of them.
  const int first = first_scored_[i];
  int skip = 0;
  while (skip < static_cast<int>(run_hi_.size()) && run_hi_[skip] <= first) ++skip;
  int runs = static_cast<int>(run_lo_.size()) - skip;
  if (runs == 0) return 0;
  const int saved_lo = run_lo_[skip];
  run_lo_[skip] = std::max(saved_lo, first);
  const int* lo = run_lo_.data() + skip;
  const int* hi = run_hi_.data() + skip;
  if (scattered_[i] >= 0) {
    // The runs without the atoms left out.
    clipped_lo_.clear();
    clipped_hi_.clear();
    const int first_out = scattered_runs_first_[scattered_[i]], last_out = scattered_runs_first_[scattered_[i] + 1];
    for (int r = 0; r < runs; ++r) {
      int from = lo[r];
      for (int k = first_out; k < last_out; ++k) {
        if (scattered_hi_[k] <= from || scattered_lo_[k] >= hi[r]) continue;
        if (scattered_lo_[k] > from) {
          clipped_lo_.push_back(from);
          clipped_hi_.push_back(scattered_lo_[k]);
        }
        from = std::max(from, scattered_hi_[k]);
      }
      if (from < hi[r]) {
        clipped_lo_.push_back(from);
        clipped_hi_.push_back(hi[r]);
      }
    }
    lo = clipped_lo_.data();
    hi = clipped_hi_.data();
    runs = static_cast<int>(clipped_lo_.size());
  }
  const int hits = kernels_.hits(x_.data(), y_.data(), z_.data(), tag_.data(), lo, hi, runs, x_[i], y_[i], z_[i],
                                 cutoff_squared_, hit_atom_.data(), hit_d2_.data());
  run_lo_[skip] = saved_lo;
  return hits;
}

int PairSearch::collect_hits(int i) {
  const int hits = find_hits(i);
  kernels_.bins(hit_d2_.data(), hits, hit_d_.data(), hit_bin_.data());
  return hits;
}

int PairSearch::collect_cells(int i, int row) {
  const int hits = find_hits(i);
  kernels_.cells(hit_d2_.data(), hits, hit_atom_.data(), row, hit_bin_.data());
  return hits;
}

// Per axis, the rounded difference across the gap bounds |dx| of every pair
// from below (rounding is monotonic); zero when the extents overlap. (At most
// one of the two differences is positive.)
double PairSearch::gap_squared(const Box& a, const Box& b) {
  double g[3];
  for (int axis = 0; axis < 3; ++axis) {
    const double above = b.lo[axis] - a.hi[axis];
    const double below = a.lo[axis] - b.hi[axis];
    g[axis] = std::max(std::max(above, below), 0.0);
  }
  return (g[0] * g[0] + g[1] * g[1]) + g[2] * g[2];
}

}  // namespace pairscore
