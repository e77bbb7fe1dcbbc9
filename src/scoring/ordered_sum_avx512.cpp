// The AVX-512 kernel of the ordered sum (see ordered_sum.h).
#include "ordered_sum.h"

#if PAIRSCORE_X86_KERNELS
#include <immintrin.h>

#include <cstdlib>

namespace pairscore {

PAIRSCORE_AVX512_WARNINGS_OFF

// Proof: every value is a whole number of units x with
// |x| < 2^52 (checked per value: rounding it changes nothing), and
// |units| + sum |x| < 2^53, so every partial sum is a whole number of units
// below 2^53 and therefore a double: each addition one by one is exact, and
// exact additions can be made in any order.
__attribute__((target("avx512f,avx512dq"))) bool avx512_add_run_in_units(const float* values, int count, double per_unit,
                                                                   std::int64_t& units) {
  const __m512d scale = _mm512_set1_pd(per_unit);
  const __m512d value_limit = _mm512_set1_pd(static_cast<double>(OrderedSumUnitLimit / 2));
  __m512i sum = _mm512_setzero_si512(), magnitude = _mm512_setzero_si512();
  __mmask8 inexact = 0;
  // Eight values from k; the lanes outside `valid` are zeros.
  auto add_eight = [&](int k, __mmask8 valid) __attribute__((always_inline, target("avx512f,avx512dq"))) {
    // Widening and scaling by a power of two are exact (2^scale >= 1: no underflow;
    // an overflow gives an infinity, which fails the limit).
    const __m512d x = _mm512_mul_pd(_mm512_cvtps_pd(_mm512_castps512_ps256(_mm512_maskz_loadu_ps(valid, values + k))), scale);
    const __mmask8 whole = _mm512_cmp_pd_mask(_mm512_roundscale_pd(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), x,
                                              _CMP_EQ_OQ);
    const __mmask8 small = _mm512_cmp_pd_mask(_mm512_abs_pd(x), value_limit, _CMP_LT_OQ);
    inexact |= static_cast<__mmask8>(valid & ~(whole & small));
    const __m512i units_of_x = _mm512_cvtpd_epi64(x);
    sum = _mm512_add_epi64(sum, units_of_x);
    magnitude = _mm512_add_epi64(magnitude, _mm512_abs_epi64(units_of_x));
  };
  int k = 0;
  for (; k + 8 <= count; k += 8) add_eight(k, 0xFF);
  if (k < count) add_eight(k, static_cast<__mmask8>((1u << (count - k)) - 1));
  if (inexact) return false;
  // At most 8 values of < 2^52 per lane: no lane overflows.
  const std::int64_t run_magnitude = _mm512_reduce_add_epi64(magnitude);
  if (std::llabs(units) + run_magnitude >= OrderedSumUnitLimit) return false;
  units += _mm512_reduce_add_epi64(sum);
  return true;
}

PAIRSCORE_AVX512_WARNINGS_ON

}  // namespace pairscore

#endif
