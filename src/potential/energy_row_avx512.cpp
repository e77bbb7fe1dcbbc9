// The AVX-512 kernel of the energies (see energy_row.h).
#include "energy_row.h"

#if PAIRSCORE_X86_KERNELS
#include <immintrin.h>

#include <cstdint>
#include <initializer_list>

namespace pairscore {

// Eight energies at a time, each either proven equal to what the C library's
// log gives after rounding to single precision, or computed with that log.
//
// The logarithm is approximated as k ln 2 + 2 atanh(s), s = (m - 1)/(m + 1)
// for q = m 2^k with m in [sqrt(1/2), sqrt(2)], by the atanh series to s^19:
// truncation below 2^-55 and rounding a few units of 2^-53, relative to the
// result. The library's log is within an ulp of the true value. So the double
// energy the library path computes lies within |e'| 2^-44 of the
// approximation's e' (the multiplication by -0.01 adds one rounding to each).
// Where every double within |e'| 2^-36 of e' (a margin 256 times that) caps
// and rounds to the same float, that float is the library path's result, as
// both steps are monotonic; elsewhere (about one energy in three
// thousand, and every ratio or result out of the ordinary: ratios that are not
// positive normal numbers, energies of zero) the lane is computed with the
// library's log. A ratio of exactly 1 has the energy -0.
PAIRSCORE_AVX512_WARNINGS_OFF
__attribute__((target("avx512f,avx512vl"))) void avx512_energies_of_ratios(const double* ratio, int rows,
                                                                           float* out) {
  const __m512d one = _mm512_set1_pd(1.0);
  const __m512d ln2 = _mm512_set1_pd(0.6931471805599453094);
  const int count = rows * DistanceBinCount;
  for (int b = 0; b < count; b += 8) {
    const int lanes = count - b < 8 ? count - b : 8;
    const __mmask8 valid = static_cast<__mmask8>((1u << lanes) - 1);
    const __m512d q = _mm512_maskz_loadu_pd(valid, ratio + b);
    // Positive normal finite ratios only.
    const __mmask8 ordinary =
        valid & _mm512_cmp_pd_mask(q, _mm512_set1_pd(2.2250738585072014e-308), _CMP_GE_OQ) &
        _mm512_cmp_pd_mask(q, _mm512_set1_pd(1.7976931348623157e308), _CMP_LE_OQ);
    __m512d m = _mm512_getmant_pd(q, _MM_MANT_NORM_1_2, _MM_MANT_SIGN_zero);
    __m512d k = _mm512_getexp_pd(q);
    const __mmask8 high = _mm512_cmp_pd_mask(m, _mm512_set1_pd(1.4142135623730951), _CMP_GT_OQ);
    m = _mm512_mask_mul_pd(m, high, m, _mm512_set1_pd(0.5));
    k = _mm512_mask_add_pd(k, high, k, one);
    const __m512d s = _mm512_div_pd(_mm512_sub_pd(m, one), _mm512_add_pd(m, one));
    const __m512d z = _mm512_mul_pd(s, s);
    __m512d p = _mm512_set1_pd(2.0 / 19);
    for (const double c : {2.0 / 17, 2.0 / 15, 2.0 / 13, 2.0 / 11, 2.0 / 9, 2.0 / 7, 2.0 / 5, 2.0 / 3})
      p = _mm512_add_pd(_mm512_mul_pd(p, z), _mm512_set1_pd(c));
    const __m512d log_m = _mm512_add_pd(_mm512_add_pd(s, s), _mm512_mul_pd(_mm512_mul_pd(s, z), p));
    const __m512d log_q = _mm512_add_pd(_mm512_mul_pd(k, ln2), log_m);
    const __m512d e = _mm512_mul_pd(_mm512_set1_pd(EnergyFactor), log_q);
    const __m512d margin = _mm512_mul_pd(_mm512_abs_pd(e), _mm512_set1_pd(0x1p-36));
    const __m512d cap = _mm512_set1_pd(EnergyCap);
    const __m256 low = _mm512_cvtpd_ps(_mm512_min_pd(_mm512_sub_pd(e, margin), cap));
    const __m256 high_end = _mm512_cvtpd_ps(_mm512_min_pd(_mm512_add_pd(e, margin), cap));
    const __mmask8 same = _mm256_cmpeq_epi32_mask(_mm256_castps_si256(low), _mm256_castps_si256(high_end));
    // A zero energy is left to the library: its sign is the library's.
    const __mmask8 proven = ordinary & same & _mm512_cmp_pd_mask(e, _mm512_setzero_pd(), _CMP_NEQ_OQ);
    _mm256_mask_storeu_ps(out + b, proven, low);
    // log(1) is +0 (C's Annex F), so the energy is -0.01 * +0 = -0: the
    // reference bin of every kind pair.
    const __mmask8 ratio_one = valid & _mm512_cmp_pd_mask(q, one, _CMP_EQ_OQ);
    _mm256_mask_storeu_ps(out + b, ratio_one, _mm256_set1_ps(-0.0f));
    for (unsigned rest = valid & ~proven & ~ratio_one; rest; rest &= rest - 1) {
      const int lane = b + __builtin_ctz(rest);
      out[lane] = static_cast<float>(energy_of_ratio(ratio[lane]));
    }
  }
}

// The steps of portable_ratios_of_row, eight bins at a time: the same
// correctly rounded operations in the same order.
__attribute__((target("avx512f,avx512vl"))) std::uint32_t avx512_ratios_of_row(const double* count, double reference,
                                                                              const double* scale, double pseudocount,
                                                                              double* ratio) {
  const __m512d zero = _mm512_setzero_pd(), one = _mm512_set1_pd(1.0);
  const __m512d lambda = _mm512_set1_pd(pseudocount), spread = _mm512_set1_pd(1 + pseudocount);
  const __m512d reference_count = _mm512_set1_pd(reference);
  std::uint32_t capped = 0;
  for (int b = 0; b < DistanceBinCount; b += 8) {
    const int lanes = DistanceBinCount - b < 8 ? DistanceBinCount - b : 8;
    const __mmask8 valid = static_cast<__mmask8>((1u << lanes) - 1);
    const __m512d n = _mm512_maskz_loadu_pd(valid, count + b);
    const __m512d expected = _mm512_mul_pd(_mm512_maskz_loadu_pd(valid, scale + b), reference_count);
    __mmask8 cap = _mm512_mask_cmp_pd_mask(valid, n, zero, _CMP_EQ_OQ);
    if (pseudocount != 0) cap &= _mm512_cmp_pd_mask(expected, zero, _CMP_EQ_OQ);
    const __m512d q = pseudocount == 0
                          ? _mm512_div_pd(n, expected)
                          : _mm512_div_pd(_mm512_add_pd(n, _mm512_mul_pd(lambda, expected)), _mm512_mul_pd(spread, expected));
    _mm512_mask_storeu_pd(ratio + b, valid, _mm512_mask_mov_pd(q, cap, one));
    capped |= static_cast<std::uint32_t>(cap) << b;
  }
  return capped;
}

PAIRSCORE_AVX512_WARNINGS_ON

}  // namespace pairscore

#endif
