// The AVX2 kernels of the pair search (see pair_search_kernels.h): four pairs
// at a time, packed with permutations from tables where AVX-512 compresses.
#include "pair_search_kernels.h"

#if PAIRSCORE_X86_KERNELS
#include <immintrin.h>

#include <array>
#include <cstdint>

namespace pairscore {

namespace {

// For each mask of four lanes, the permutations that move the lanes set to
// the front: of 32-bit halves for four doubles, and of bytes for four ints.
struct PackTables {
  alignas(32) std::array<std::array<std::int32_t, 8>, 16> doubles{};
  alignas(16) std::array<std::array<std::uint8_t, 16>, 16> ints{};
};

constexpr PackTables pack_tables() {
  PackTables tables;
  for (int mask = 0; mask < 16; ++mask) {
    int out = 0;
    for (int lane = 0; lane < 4; ++lane) {
      if (!(mask >> lane & 1)) continue;
      tables.doubles[mask][2 * out] = 2 * lane;
      tables.doubles[mask][2 * out + 1] = 2 * lane + 1;
      for (int byte = 0; byte < 4; ++byte) tables.ints[mask][4 * out + byte] = static_cast<std::uint8_t>(4 * lane + byte);
      ++out;
    }
  }
  return tables;
}
constexpr PackTables Pack = pack_tables();

// The lanes below `count` of four, as a load or store mask.
__attribute__((target("avx2"))) inline __m256i first_lanes64(int count) {
  return _mm256_cmpgt_epi64(_mm256_set1_epi64x(count), _mm256_setr_epi64x(0, 1, 2, 3));
}
__attribute__((target("avx2"))) inline __m128i first_lanes32(int count) {
  return _mm_cmpgt_epi32(_mm_set1_epi32(count), _mm_setr_epi32(0, 1, 2, 3));
}

// One step of avx2_hits: four atoms from j, of which the first `valid`.
__attribute__((target("avx2"), always_inline)) inline int avx2_hits_step(const double* x, const double* y,
                                                                         const double* z, const int* tag, int j,
                                                                         int valid, __m256d vx, __m256d vy, __m256d vz,
                                                                         __m256d cutoff_squared, int* hit_atom,
                                                                         double* hit_d2) {
  // Whole vectors even at the end of a run: the coordinates have room past
  // the last atom, and the lanes past `valid` are no hits.
  const __m256d px = _mm256_loadu_pd(x + j), py = _mm256_loadu_pd(y + j), pz = _mm256_loadu_pd(z + j);
  const __m128i tags = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tag + j));
  const __m256d dx = _mm256_sub_pd(px, vx);
  const __m256d dy = _mm256_sub_pd(py, vy);
  const __m256d dz = _mm256_sub_pd(pz, vz);
  const __m256d d2 = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)), _mm256_mul_pd(dz, dz));
  const int near = _mm256_movemask_pd(_mm256_cmp_pd(d2, cutoff_squared, _CMP_LT_OQ)) & ((1 << valid) - 1);
  // Packed in a register and stored whole: the buffers have room beyond the last hit.
  const __m256i by_halves = _mm256_load_si256(reinterpret_cast<const __m256i*>(Pack.doubles[near].data()));
  _mm256_storeu_pd(hit_d2, _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(d2), by_halves)));
  const __m128i by_bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(Pack.ints[near].data()));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(hit_atom), _mm_shuffle_epi8(tags, by_bytes));
  return __builtin_popcount(static_cast<unsigned>(near));
}

}  // namespace

__attribute__((target("avx2"))) int avx2_hits(const double* x, const double* y, const double* z, const int* tag,
                                                const int* run_lo, const int* run_hi, int runs, double xi, double yi,
                                                double zi, double cutoff_squared, int* hit_atom, double* hit_d2) {
  const __m256d vx = _mm256_set1_pd(xi), vy = _mm256_set1_pd(yi), vz = _mm256_set1_pd(zi);
  const __m256d cutoff = _mm256_set1_pd(cutoff_squared);
  int hits = 0;
  for (int r = 0; r < runs; ++r) {
    const int hi = run_hi[r];
    int j = run_lo[r];
    for (; j + 4 <= hi; j += 4) hits += avx2_hits_step(x, y, z, tag, j, 4, vx, vy, vz, cutoff, hit_atom + hits, hit_d2 + hits);
    if (j < hi) hits += avx2_hits_step(x, y, z, tag, j, hi - j, vx, vy, vz, cutoff, hit_atom + hits, hit_d2 + hits);
  }
  return hits;
}

// Every hit has a bin (see PairSearch::for_each_atom_cells): the bin is 2d, truncated.
__attribute__((target("avx2"))) void avx2_bins(const double* d2, int count, double* d, int* bin) {
  const __m256d two = _mm256_set1_pd(2.0);
  for (int h = 0; h < count; h += 4) {
    const int valid = count - h >= 4 ? 4 : count - h;
    const __m256d distance = _mm256_sqrt_pd(_mm256_maskload_pd(d2 + h, first_lanes64(valid)));
    _mm256_maskstore_pd(d + h, first_lanes64(valid), distance);
    _mm_maskstore_epi32(bin + h, first_lanes32(valid), _mm256_cvttpd_epi32(_mm256_mul_pd(distance, two)));
  }
}

// Eight bins at a time from a single-precision square root (see
// pair_search_kernels.h); a vector with a hit near a bin's edge takes the
// double one.
__attribute__((target("avx2"))) void avx2_cells(const double* d2, int count, const int* column, int row, int* cell) {
  const __m256d two = _mm256_set1_pd(2.0);
  const __m256 two_single = _mm256_set1_ps(2.0f), margin = _mm256_set1_ps(SingleRootMargin),
               below_next = _mm256_set1_ps(1.0f - SingleRootMargin);
  const __m256i row_offset = _mm256_set1_epi32(row);
  // Whole vectors: the hit buffers have room beyond any count, and what lies
  // beyond the count is never used.
  for (int h = 0; h < count; h += 8) {
    const __m256d low = _mm256_loadu_pd(d2 + h), high = _mm256_loadu_pd(d2 + h + 4);
    const __m256 squared = _mm256_set_m128(_mm256_cvtpd_ps(high), _mm256_cvtpd_ps(low));
    const __m256 twice_root = _mm256_mul_ps(_mm256_sqrt_ps(squared), two_single);
    __m256i bins = _mm256_cvttps_epi32(twice_root);
    const __m256 fraction = _mm256_sub_ps(twice_root, _mm256_cvtepi32_ps(bins));
    const int near_edge = _mm256_movemask_ps(_mm256_or_ps(_mm256_cmp_ps(fraction, margin, _CMP_LT_OQ),
                                                          _mm256_cmp_ps(fraction, below_next, _CMP_GT_OQ)));
    const int valid = count - h >= 8 ? 0xFF : (1 << (count - h)) - 1;
    if (near_edge & valid)
      bins = _mm256_set_m128i(_mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sqrt_pd(high), two)),
                              _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sqrt_pd(low), two)));
    const __m256i columns = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(column + h));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cell + h), _mm256_add_epi32(_mm256_add_epi32(row_offset, columns), bins));
  }
}

__attribute__((target("avx2"))) unsigned avx2_near_boxes(const double* own_lo, const double* own_hi,
                                                         const double* const lo[3], const double* const hi[3],
                                                         double cutoff_squared) {
  unsigned near = 0;
  for (int quarter = 0; quarter < 16; quarter += 4) {
    __m256d g2 = _mm256_setzero_pd();
    for (int axis = 0; axis < 3; ++axis) {
      const __m256d above = _mm256_sub_pd(_mm256_loadu_pd(lo[axis] + quarter), _mm256_set1_pd(own_hi[axis]));
      const __m256d below = _mm256_sub_pd(_mm256_set1_pd(own_lo[axis]), _mm256_loadu_pd(hi[axis] + quarter));
      const __m256d g = _mm256_max_pd(_mm256_max_pd(above, below), _mm256_setzero_pd());
      // (gx*gx + gy*gy) + gz*gz, in that order
      g2 = axis == 0 ? _mm256_mul_pd(g, g) : _mm256_add_pd(g2, _mm256_mul_pd(g, g));
    }
    near |= static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(g2, _mm256_set1_pd(cutoff_squared), _CMP_LT_OQ)))
            << quarter;
  }
  return near;
}

}  // namespace pairscore

#endif
