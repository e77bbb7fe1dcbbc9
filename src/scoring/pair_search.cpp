#include "pairscore/scoring/pair_search.h"

#include "pairscore/io/x86_kernels.h"

#if PAIRSCORE_X86_KERNELS
#include <immintrin.h>
#endif

#include <limits>

namespace pairscore {

namespace {

// The kernels below compute squared distances as (dx*dx + dy*dy) + dz*dz with
// dx = x[j] - xi, and distances as the square root of that, in IEEE double
// arithmetic with no fused operations: the vector and the portable versions
// give the same bits as the plain loop over all pairs.

// Appends to hits, in ascending order, the atoms of each run whose squared
// distance to (xi, yi, zi) is below the cutoff squared; a hit records the
// atom's tag.
int portable_hits(const double* x, const double* y, const double* z, const int* tag, const int* run_lo,
                  const int* run_hi, int runs, double xi, double yi, double zi, int* hit_atom, double* hit_d2) {
  int hits = 0;
  for (int r = 0; r < runs; ++r)
    for (int j = run_lo[r]; j < run_hi[r]; ++j) {
      const double dx = x[j] - xi;
      const double dy = y[j] - yi;
      const double dz = z[j] - zi;
      const double d2 = (dx * dx + dy * dy) + dz * dz;
      hit_atom[hits] = tag[j];
      hit_d2[hits] = d2;
      hits += d2 < CutoffSquared;
    }
  return hits;
}

void portable_bins(const double* d2, int count, double* d, int* bin) {
  for (int h = 0; h < count; ++h) {
    d[h] = std::sqrt(d2[h]);
    bin[h] = distance_bin(d[h]);
  }
}

// cell[h] = row + column[h] + bin of sqrt(d2[h]), for hits (d2 below the cutoff squared).
void portable_cells(const double* d2, int count, const int* column, int row, int* cell) {
  for (int h = 0; h < count; ++h) cell[h] = row + column[h] + static_cast<int>(2 * std::sqrt(d2[h]));
}

#if PAIRSCORE_X86_KERNELS

// One step of avx512_hits: eight atoms from j (those of `valid`).
__attribute__((target("avx512f,avx512vl"), always_inline)) inline int avx512_hits_step(
    const double* x, const double* y, const double* z, const int* tag, int j, __mmask8 valid, __m512d vx, __m512d vy,
    __m512d vz, int* hit_atom, double* hit_d2) {
  const __m512d dx = _mm512_sub_pd(_mm512_maskz_loadu_pd(valid, x + j), vx);
  const __m512d dy = _mm512_sub_pd(_mm512_maskz_loadu_pd(valid, y + j), vy);
  const __m512d dz = _mm512_sub_pd(_mm512_maskz_loadu_pd(valid, z + j), vz);
  const __m512d d2 = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(dx, dx), _mm512_mul_pd(dy, dy)), _mm512_mul_pd(dz, dz));
  const __mmask8 near = _mm512_mask_cmp_pd_mask(valid, d2, _mm512_set1_pd(CutoffSquared), _CMP_LT_OQ);
  // Packed in a register and stored whole: the buffers have room beyond the
  // last hit, and a full store is much cheaper than a compressing one.
  _mm512_storeu_pd(hit_d2, _mm512_maskz_compress_pd(near, d2));
  // Eight lanes, not sixteen: the narrower compress is markedly cheaper.
  const __m256i tags = _mm256_maskz_loadu_epi32(valid, tag + j);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(hit_atom), _mm256_maskz_compress_epi32(near, tags));
  return __builtin_popcount(near);
}

__attribute__((target("avx512f,avx512vl"))) int avx512_hits(const double* x, const double* y, const double* z,
                                                              const int* tag, const int* run_lo, const int* run_hi,
                                                              int runs, double xi, double yi, double zi,
                                                              int* hit_atom, double* hit_d2) {
  const __m512d vx = _mm512_set1_pd(xi), vy = _mm512_set1_pd(yi), vz = _mm512_set1_pd(zi);
  int hits = 0;
  for (int r = 0; r < runs; ++r) {
    const int hi = run_hi[r];
    int j = run_lo[r];
    for (; j + 8 <= hi; j += 8)
      hits += avx512_hits_step(x, y, z, tag, j, 0xFF, vx, vy, vz, hit_atom + hits, hit_d2 + hits);
    if (j < hi)
      hits += avx512_hits_step(x, y, z, tag, j, static_cast<__mmask8>((1u << (hi - j)) - 1), vx, vy, vz,
                               hit_atom + hits, hit_d2 + hits);
  }
  return hits;
}

// Every hit has a bin (see PairSearch::for_each_atom_cells): the bin is 2d, truncated.
__attribute__((target("avx512f"))) void avx512_bins(const double* d2, int count, double* d, int* bin) {
  const __m512d two = _mm512_set1_pd(2.0);
  for (int h = 0; h < count; h += 8) {
    const __mmask8 valid = count - h >= 8 ? __mmask8(0xFF) : __mmask8((1u << (count - h)) - 1);
    const __m512d distance = _mm512_sqrt_pd(_mm512_maskz_loadu_pd(valid, d2 + h));
    _mm512_mask_storeu_pd(d + h, valid, distance);
    const __m256i bins = _mm512_cvttpd_epi32(_mm512_mul_pd(distance, two));
    _mm512_mask_storeu_epi32(bin + h, valid, _mm512_castsi256_si512(bins));
  }
}

__attribute__((target("avx512f"))) void avx512_cells(const double* d2, int count, const int* column, int row,
                                                     int* cell) {
  const __m512d two = _mm512_set1_pd(2.0);
  const __m256i row_offset = _mm256_set1_epi32(row);
  // Whole vectors: the hit buffers have room for eight more than any count,
  // and what lies beyond the count is never used.
  for (int h = 0; h < count; h += 8) {
    const __m512d distance = _mm512_sqrt_pd(_mm512_loadu_pd(d2 + h));
    const __m256i bins = _mm512_cvttpd_epi32(_mm512_mul_pd(distance, two));
    const __m256i columns = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(column + h));
    const __m256i cells = _mm256_add_epi32(_mm256_add_epi32(row_offset, columns), bins);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cell + h), cells);
  }
}

// Bit k set when box k of the sixteen at lo/hi is within the cutoff of `own`:
// PairSearch::gap_squared for eight boxes at a time.
template <typename Box>
__attribute__((target("avx512f"))) unsigned avx512_near_boxes(const Box& own, const double* const lo[3],
                                                             const double* const hi[3]) {
  unsigned near = 0;
  for (int half = 0; half < 16; half += 8) {
    __m512d g2 = _mm512_setzero_pd();
    for (int axis = 0; axis < 3; ++axis) {
      const __m512d above = _mm512_sub_pd(_mm512_loadu_pd(lo[axis] + half), _mm512_set1_pd(own.hi[axis]));
      const __m512d below = _mm512_sub_pd(_mm512_set1_pd(own.lo[axis]), _mm512_loadu_pd(hi[axis] + half));
      const __m512d g = _mm512_max_pd(_mm512_max_pd(above, below), _mm512_setzero_pd());
      // (gx*gx + gy*gy) + gz*gz, in that order
      g2 = axis == 0 ? _mm512_mul_pd(g, g) : _mm512_add_pd(g2, _mm512_mul_pd(g, g));
    }
    near |= static_cast<unsigned>(_mm512_cmp_pd_mask(g2, _mm512_set1_pd(CutoffSquared), _CMP_LT_OQ)) << half;
  }
  return near;
}

bool has_vector_kernels() { return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl"); }

#else

bool has_vector_kernels() { return false; }

#endif

// The processor's answer, found out once during static initialisation and
// only read afterwards.
const bool VectorKernelsAvailable = has_vector_kernels();

}  // namespace

void PairSearch::prepare(const Structure& structure, const int* tags) {
  original_.clear();
  tag_.clear();
  residue_.clear();
  x_.clear();
  y_.clear();
  z_.clear();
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
  first_later_.resize(n);
  for (int i = n - 1; i >= 0; --i)
    first_later_[i] = (i + 1 < n && residue_[i + 1] == residue_[i]) ? first_later_[i + 1] : i + 1;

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
      if (gap_squared(super_boxes_[s], super_boxes_[t]) < CutoffSquared) near_super_.push_back(t);
    near_super_first_.push_back(static_cast<int>(near_super_.size()));
  }
  hit_atom_.resize(n + 16);
  hit_d2_.resize(n + 16);
  hit_d_.resize(n + 16);
  hit_bin_.resize(n + 16);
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
    if (!(gap_squared(own, super_boxes_[super]) < CutoffSquared)) continue;
    const int first = super * SuperBlockSize;
    unsigned near = 0;
#if PAIRSCORE_X86_KERNELS
    if (vector_) {
      const double* lo[3] = {box_lo_[0].data() + first, box_lo_[1].data() + first, box_lo_[2].data() + first};
      const double* hi[3] = {box_hi_[0].data() + first, box_hi_[1].data() + first, box_hi_[2].data() + first};
      near = avx512_near_boxes(own, lo, hi);
    } else
#endif
      for (int k = 0; k < SuperBlockSize && first + k < static_cast<int>(boxes_.size()); ++k)
        near |= static_cast<unsigned>(gap_squared(own, boxes_[first + k]) < CutoffSquared) << k;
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

int PairSearch::find_hits(int i) {
  // Only atoms of later residues: runs start at the first of them.
  const int first = first_later_[i];
  int skip = 0;
  while (skip < static_cast<int>(run_hi_.size()) && run_hi_[skip] <= first) ++skip;
  const int runs = static_cast<int>(run_lo_.size()) - skip;
  if (runs == 0) return 0;
  const int saved_lo = run_lo_[skip];
  run_lo_[skip] = std::max(saved_lo, first);
  const double xi = x_[i], yi = y_[i], zi = z_[i];
  const int* lo = run_lo_.data() + skip;
  const int* hi = run_hi_.data() + skip;
#if PAIRSCORE_X86_KERNELS
  const int hits = vector_ ? avx512_hits(x_.data(), y_.data(), z_.data(), tag_.data(), lo, hi, runs, xi,
                                                    yi, zi, hit_atom_.data(), hit_d2_.data())
                                      : portable_hits(x_.data(), y_.data(), z_.data(), tag_.data(), lo, hi, runs, xi,
                                                      yi, zi, hit_atom_.data(), hit_d2_.data());
#else
  const int hits =
      portable_hits(x_.data(), y_.data(), z_.data(), tag_.data(), lo, hi, runs, xi, yi, zi, hit_atom_.data(), hit_d2_.data());
#endif
  run_lo_[skip] = saved_lo;
  return hits;
}

int PairSearch::collect_hits(int i) {
  const int hits = find_hits(i);
#if PAIRSCORE_X86_KERNELS
  if (vector_) {
    avx512_bins(hit_d2_.data(), hits, hit_d_.data(), hit_bin_.data());
    return hits;
  }
#endif
  portable_bins(hit_d2_.data(), hits, hit_d_.data(), hit_bin_.data());
  return hits;
}

int PairSearch::collect_cells(int i, int row) {
  const int hits = find_hits(i);
#if PAIRSCORE_X86_KERNELS
  if (vector_) {
    avx512_cells(hit_d2_.data(), hits, hit_atom_.data(), row, hit_bin_.data());
    return hits;
  }
#endif
  portable_cells(hit_d2_.data(), hits, hit_atom_.data(), row, hit_bin_.data());
  return hits;
}

bool PairSearch::vector_kernels_available() { return VectorKernelsAvailable; }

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
