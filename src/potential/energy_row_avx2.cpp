// The AVX2 kernel of the energies (see energy_row.h): the AVX-512 kernel's
// approximation and proof, four energies at a time.
#include "energy_row.h"

#if PAIRSCORE_X86_KERNELS
#include <immintrin.h>

#include <initializer_list>

namespace pairscore {

// The same steps as avx512_energies_of_ratios, whose comment gives the
// proof; only the mantissa m and exponent k of q are taken from its bits
// (exactly, for the positive normal numbers that are all this path keeps),
// where AVX-512 has instructions for them.
namespace {

__attribute__((target("avx2"))) void avx2_energies_of_row(const double* ratio, float* out) {
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d ln2 = _mm256_set1_pd(0.6931471805599453094);
  const __m256i mantissa_bits = _mm256_set1_epi64x(0x000FFFFFFFFFFFFF);
  const __m256i exponent_of_one = _mm256_set1_epi64x(0x3FF0000000000000);
  // 2^52 as a double: or-ing a biased exponent e into its low bits gives 2^52 + e.
  const __m256d two_52 = _mm256_set1_pd(4503599627370496.0);
  // Whole vectors over a padded copy (the padding's ratio 1 is never stored):
  // masked stores are slow on some processors with AVX2.
  constexpr int Padded = (DistanceBinCount + 3) / 4 * 4;
  alignas(32) double padded[Padded];
  alignas(16) float energies[Padded];
  for (int b = 0; b < Padded; ++b) padded[b] = b < DistanceBinCount ? ratio[b] : 1.0;
  unsigned proven = 0, ratio_one = 0;
  // Four vectors in step: the series is a chain of dependent operations, and
  // four chains keep the processor busy.
  constexpr int Group = 4;
  for (int first = 0; first < Padded; first += 4 * Group) {
    __m256d s[Group], z[Group], p[Group], k[Group];
    for (int g = 0; g < Group; ++g) {
      const int b = first + 4 * g;
      if (b >= Padded) break;
      const __m256d q = _mm256_load_pd(padded + b);
      const __m256i bits = _mm256_castpd_si256(q);
      __m256d m = _mm256_castsi256_pd(_mm256_or_si256(_mm256_and_si256(bits, mantissa_bits), exponent_of_one));
      const __m256d biased = _mm256_sub_pd(
          _mm256_castsi256_pd(_mm256_or_si256(_mm256_srli_epi64(bits, 52), _mm256_castpd_si256(two_52))), two_52);
      k[g] = _mm256_sub_pd(biased, _mm256_set1_pd(1023.0));
      const __m256d high = _mm256_cmp_pd(m, _mm256_set1_pd(1.4142135623730951), _CMP_GT_OQ);
      m = _mm256_blendv_pd(m, _mm256_mul_pd(m, _mm256_set1_pd(0.5)), high);
      k[g] = _mm256_blendv_pd(k[g], _mm256_add_pd(k[g], one), high);
      s[g] = _mm256_div_pd(_mm256_sub_pd(m, one), _mm256_add_pd(m, one));
      z[g] = _mm256_mul_pd(s[g], s[g]);
      p[g] = _mm256_set1_pd(2.0 / 19);
    }
    const int groups = (Padded - first) / 4 < Group ? (Padded - first) / 4 : Group;
    for (const double c : {2.0 / 17, 2.0 / 15, 2.0 / 13, 2.0 / 11, 2.0 / 9, 2.0 / 7, 2.0 / 5, 2.0 / 3})
      for (int g = 0; g < groups; ++g) p[g] = _mm256_add_pd(_mm256_mul_pd(p[g], z[g]), _mm256_set1_pd(c));
    for (int g = 0; g < groups; ++g) {
      const int b = first + 4 * g;
      const __m256d q = _mm256_load_pd(padded + b);
      // Positive normal finite ratios only.
      const __m256d ordinary = _mm256_and_pd(_mm256_cmp_pd(q, _mm256_set1_pd(2.2250738585072014e-308), _CMP_GE_OQ),
                                             _mm256_cmp_pd(q, _mm256_set1_pd(1.7976931348623157e308), _CMP_LE_OQ));
      const __m256d log_m = _mm256_add_pd(_mm256_add_pd(s[g], s[g]), _mm256_mul_pd(_mm256_mul_pd(s[g], z[g]), p[g]));
      const __m256d log_q = _mm256_add_pd(_mm256_mul_pd(k[g], ln2), log_m);
      const __m256d e = _mm256_mul_pd(_mm256_set1_pd(EnergyFactor), log_q);
      const __m256d margin = _mm256_mul_pd(_mm256_andnot_pd(_mm256_set1_pd(-0.0), e), _mm256_set1_pd(0x1p-36));
      const __m256d cap = _mm256_set1_pd(EnergyCap);
      const __m128 low = _mm256_cvtpd_ps(_mm256_min_pd(_mm256_sub_pd(e, margin), cap));
      const __m128 high_end = _mm256_cvtpd_ps(_mm256_min_pd(_mm256_add_pd(e, margin), cap));
      const int same =
          _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(low), _mm_castps_si128(high_end))));
      // A zero energy is left to the library: its sign is the library's.
      const int nonzero = _mm256_movemask_pd(_mm256_cmp_pd(e, _mm256_setzero_pd(), _CMP_NEQ_OQ));
      _mm_store_ps(energies + b, low);
      proven |= static_cast<unsigned>(_mm256_movemask_pd(ordinary) & same & nonzero) << b;
      ratio_one |= static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(q, one, _CMP_EQ_OQ))) << b;
    }
  }
  for (int b = 0; b < DistanceBinCount; ++b) {
    // log(1) is +0 (C's Annex F), so the energy is -0.01 * +0 = -0: the
    // reference bin of every kind pair.
    if (proven >> b & 1)
      out[b] = energies[b];
    else
      out[b] = (ratio_one >> b & 1) ? -0.0f : static_cast<float>(energy_of_ratio(ratio[b]));
  }
}

}  // namespace

void avx2_energies_of_ratios(const double* ratio, int rows, float* out) {
  for (int r = 0; r < rows; ++r) avx2_energies_of_row(ratio + r * DistanceBinCount, out + r * DistanceBinCount);
}

}  // namespace pairscore

#endif
