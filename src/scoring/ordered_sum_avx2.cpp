// The AVX2 kernel of the ordered sum (see ordered_sum.h).
#include "ordered_sum.h"

#if PAIRSCORE_X86_KERNELS
#include <immintrin.h>

#include <cstdlib>

namespace pairscore {

// Proof: every value is a whole number of units x with |x| < 2^51 (checked
// per value: rounding it changes nothing), and |units| + sum |x| < 2^53, so
// every partial sum is a whole number of units below 2^53 and therefore a
// double: each addition one by one is exact, and exact additions can be made
// in any order. (AVX2 has no conversion of doubles to 64-bit integers; below
// 2^51, adding 1.5 * 2^52 puts a whole number into the low bits of the sum's
// mantissa, which is the conversion. The bound is half that of the AVX-512
// kernel; a run outside it is added one by one, which gives the same total.)
__attribute__((target("avx2"))) bool avx2_add_run_in_units(const float* values, int count, double per_unit,
                                                           std::int64_t& units) {
  const __m256d scale = _mm256_set1_pd(per_unit);
  const __m256d value_limit = _mm256_set1_pd(static_cast<double>(OrderedSumUnitLimit / 4));
  const __m256d magic = _mm256_set1_pd(6755399441055744.0);  // 1.5 * 2^52
  const __m256d sign = _mm256_set1_pd(-0.0);
  __m256i sum = _mm256_setzero_si256(), magnitude = _mm256_setzero_si256();
  __m256d exact = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  // Four values from k; the lanes past `valid` are zeros.
  auto add_four = [&](int k, int valid) __attribute__((always_inline, target("avx2"))) {
    const __m128 loaded = valid == 4 ? _mm_loadu_ps(values + k)
                                     : _mm_maskload_ps(values + k, _mm_cmpgt_epi32(_mm_set1_epi32(valid),
                                                                                    _mm_setr_epi32(0, 1, 2, 3)));
    // Widening and scaling by a power of two are exact (2^scale >= 1: no
    // underflow; an overflow gives an infinity, which fails the limit).
    const __m256d x = _mm256_mul_pd(_mm256_cvtps_pd(loaded), scale);
    const __m256d size = _mm256_andnot_pd(sign, x);
    const __m256d whole = _mm256_cmp_pd(_mm256_round_pd(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), x, _CMP_EQ_OQ);
    const __m256d small = _mm256_cmp_pd(size, value_limit, _CMP_LT_OQ);
    exact = _mm256_and_pd(exact, _mm256_and_pd(whole, small));
    const __m256i magic_bits = _mm256_castpd_si256(magic);
    sum = _mm256_add_epi64(sum, _mm256_sub_epi64(_mm256_castpd_si256(_mm256_add_pd(x, magic)), magic_bits));
    magnitude = _mm256_add_epi64(magnitude, _mm256_sub_epi64(_mm256_castpd_si256(_mm256_add_pd(size, magic)), magic_bits));
  };
  int k = 0;
  for (; k + 4 <= count; k += 4) add_four(k, 4);
  if (k < count) add_four(k, count - k);
  if (_mm256_movemask_pd(exact) != 0xF) return false;
  // At most 16 values of < 2^51 per lane: no lane overflows.
  alignas(32) std::int64_t lanes[4], sizes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sum);
  _mm256_store_si256(reinterpret_cast<__m256i*>(sizes), magnitude);
  const std::int64_t run_magnitude = sizes[0] + sizes[1] + sizes[2] + sizes[3];
  if (std::llabs(units) + run_magnitude >= OrderedSumUnitLimit) return false;
  units += lanes[0] + lanes[1] + lanes[2] + lanes[3];
  return true;
}

}  // namespace pairscore

#endif
