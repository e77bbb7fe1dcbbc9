// The AVX-512 kernels of the pair search (see pair_search_kernels.h).
#include "pair_search_kernels.h"

#if PAIRSCORE_X86_KERNELS
#include <immintrin.h>

namespace pairscore {

PAIRSCORE_AVX512_WARNINGS_OFF

namespace {

// One step of avx512_hits: eight atoms from j (those of `valid`).
__attribute__((target("avx512f,avx512vl"), always_inline)) inline int avx512_hits_step(
    const double* x, const double* y, const double* z, const int* tag, int j, __mmask8 valid, __m512d vx, __m512d vy,
    __m512d vz, __m512d cutoff_squared, int* hit_atom, double* hit_d2) {
  const __m512d dx = _mm512_sub_pd(_mm512_maskz_loadu_pd(valid, x + j), vx);
  const __m512d dy = _mm512_sub_pd(_mm512_maskz_loadu_pd(valid, y + j), vy);
  const __m512d dz = _mm512_sub_pd(_mm512_maskz_loadu_pd(valid, z + j), vz);
  const __m512d d2 = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(dx, dx), _mm512_mul_pd(dy, dy)), _mm512_mul_pd(dz, dz));
  const __mmask8 near = _mm512_mask_cmp_pd_mask(valid, d2, cutoff_squared, _CMP_LT_OQ);
  // Packed in a register and stored whole: the buffers have room beyond the
  // last hit, and a full store is much cheaper than a compressing one.
  _mm512_storeu_pd(hit_d2, _mm512_maskz_compress_pd(near, d2));
  // Eight lanes, not sixteen: the narrower compress is markedly cheaper.
  const __m256i tags = _mm256_maskz_loadu_epi32(valid, tag + j);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(hit_atom), _mm256_maskz_compress_epi32(near, tags));
  return __builtin_popcount(near);
}

}  // namespace

__attribute__((target("avx512f,avx512vl"))) int avx512_hits(const double* x, const double* y, const double* z,
                                                              const int* tag, const int* run_lo, const int* run_hi,
                                                              int runs, double xi, double yi, double zi,
                                                              double cutoff_squared, int* hit_atom, double* hit_d2) {
  const __m512d vx = _mm512_set1_pd(xi), vy = _mm512_set1_pd(yi), vz = _mm512_set1_pd(zi);
  const __m512d cutoff = _mm512_set1_pd(cutoff_squared);
  int hits = 0;
  for (int r = 0; r < runs; ++r) {
    const int hi = run_hi[r];
    int j = run_lo[r];
    for (; j + 8 <= hi; j += 8)
      hits += avx512_hits_step(x, y, z, tag, j, 0xFF, vx, vy, vz, cutoff, hit_atom + hits, hit_d2 + hits);
    if (j < hi)
      hits += avx512_hits_step(x, y, z, tag, j, static_cast<__mmask8>((1u << (hi - j)) - 1), vx, vy, vz, cutoff,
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

// Sixteen bins at a time from a single-precision square root (see
// pair_search_kernels.h); a vector with a hit near a bin's edge takes the
// double one.
__attribute__((target("avx512f,avx512dq"))) void avx512_cells(const double* d2, int count, const int* column, int row,
                                                              int* cell) {
  const __m512d two = _mm512_set1_pd(2.0);
  const __m512 two_single = _mm512_set1_ps(2.0f), margin = _mm512_set1_ps(SingleRootMargin),
               below_next = _mm512_set1_ps(1.0f - SingleRootMargin);
  const __m512i row_offset = _mm512_set1_epi32(row);
  // Whole vectors: the hit buffers have room for sixteen more than any
  // count, and what lies beyond the count is never used.
  for (int h = 0; h < count; h += 16) {
    const __m512d low = _mm512_loadu_pd(d2 + h), high = _mm512_loadu_pd(d2 + h + 8);
    const __m512 squared = _mm512_insertf32x8(_mm512_castps256_ps512(_mm512_cvtpd_ps(low)), _mm512_cvtpd_ps(high), 1);
    const __m512 twice_root = _mm512_mul_ps(_mm512_sqrt_ps(squared), two_single);
    __m512i bins = _mm512_cvttps_epi32(twice_root);
    const __m512 fraction = _mm512_sub_ps(twice_root, _mm512_cvtepi32_ps(bins));
    const __mmask16 near_edge = _mm512_cmp_ps_mask(fraction, margin, _CMP_LT_OQ) |
                                _mm512_cmp_ps_mask(fraction, below_next, _CMP_GT_OQ);
    const __mmask16 valid = count - h >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (count - h)) - 1);
    if (near_edge & valid)
      bins = _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvttpd_epi32(_mm512_mul_pd(_mm512_sqrt_pd(low), two))),
                                _mm512_cvttpd_epi32(_mm512_mul_pd(_mm512_sqrt_pd(high), two)), 1);
    const __m512i columns = _mm512_loadu_si512(column + h);
    _mm512_storeu_si512(cell + h, _mm512_add_epi32(_mm512_add_epi32(row_offset, columns), bins));
  }
}

__attribute__((target("avx512f"))) unsigned avx512_near_boxes(const double* own_lo, const double* own_hi,
                                                             const double* const lo[3], const double* const hi[3],
                                                             double cutoff_squared) {
  unsigned near = 0;
  for (int half = 0; half < 16; half += 8) {
    __m512d g2 = _mm512_setzero_pd();
    for (int axis = 0; axis < 3; ++axis) {
      const __m512d above = _mm512_sub_pd(_mm512_loadu_pd(lo[axis] + half), _mm512_set1_pd(own_hi[axis]));
      const __m512d below = _mm512_sub_pd(_mm512_set1_pd(own_lo[axis]), _mm512_loadu_pd(hi[axis] + half));
      const __m512d g = _mm512_max_pd(_mm512_max_pd(above, below), _mm512_setzero_pd());
      // (gx*gx + gy*gy) + gz*gz, in that order
      g2 = axis == 0 ? _mm512_mul_pd(g, g) : _mm512_add_pd(g2, _mm512_mul_pd(g, g));
    }
    near |= static_cast<unsigned>(_mm512_cmp_pd_mask(g2, _mm512_set1_pd(cutoff_squared), _CMP_LT_OQ)) << half;
  }
  return near;
}

PAIRSCORE_AVX512_WARNINGS_ON

}  // namespace pairscore

#endif
