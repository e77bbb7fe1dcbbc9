// Three coordinate fields at once with AVX2 (see number_row.h).
#include "io/number_row.h"

#if PAIRSCORE_X86_KERNELS
#include <immintrin.h>

#include <cstdint>

namespace pairscore {

namespace {

// The bytes of the first 24 lanes that are set.
__attribute__((target("avx2"), always_inline)) inline std::uint32_t mask_of(__m256i lanes) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(lanes)) & 0xFFFFFF;
}

}  // namespace

__attribute__((target("avx2"))) bool avx2_point_three_fields(const char* p, double values[3]) {
  // The 24 bytes, with zeros after them: field f in bytes 8f..8f+7, its whole
  // part in the first four, the point in the fifth.
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16));
  const __m256i bytes = _mm256_set_m128i(last, first);
  const __m256i values_of = _mm256_sub_epi8(bytes, _mm256_set1_epi8('0'));
  const __m256i is_digit = _mm256_cmpeq_epi8(_mm256_min_epu8(values_of, _mm256_set1_epi8(9)), values_of);
  const std::uint32_t digits = mask_of(is_digit);
  const std::uint32_t points = mask_of(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('.')));
  const std::uint32_t blanks = mask_of(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' ')));
  const std::uint32_t minus = mask_of(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('-')));
  // Per field: the point in byte 4, digits in bytes 3 and 5-7, nothing but
  // digits, blanks and minus signs elsewhere; the bytes before the digits of
  // the whole part a prefix of bytes 0-2, the minus sign, if any, the last of them.
  constexpr std::uint32_t Points = 0x101010, NeededDigits = 0xE8E8E8, Whole = 0x0F0F0F, Ones = 0x010101;
  if (points != Points || (digits & NeededDigits) != NeededDigits || ((digits | blanks | minus | points) != 0xFFFFFF))
    return false;
  const std::uint32_t before = ~digits & Whole;
  if (((before + Ones) & before) != 0 || (minus & ~(((before + Ones) >> 1) & before)) != 0) return false;
  // Digit values, zero elsewhere; per field its whole number and its thousandths.
  const __m256i digit_values = _mm256_and_si256(values_of, is_digit);
  const __m256i pairs = _mm256_maddubs_epi16(digit_values, _mm256_setr_epi8(10, 1, 10, 1, 0, 1, 10, 1, 10, 1, 10, 1, 0, 1, 10, 1,
                                                                             10, 1, 10, 1, 0, 1, 10, 1, 10, 1, 10, 1, 0, 1, 10, 1));
  const __m256i parts = _mm256_madd_epi16(pairs, _mm256_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1, 100, 1, 100, 1, 100, 1,
                                                                   100, 1));
  // parts: whole, fraction, whole, fraction, ... (32-bit lanes); the fields' numbers of thousandths.
  const __m256i wholes = _mm256_permutevar8x32_epi32(parts, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
  const __m256i fractions = _mm256_permutevar8x32_epi32(parts, _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7));
  const __m128i thousandths = _mm_add_epi32(_mm_mullo_epi32(_mm256_castsi256_si128(wholes), _mm_set1_epi32(1000)),
                                            _mm256_castsi256_si128(fractions));
  // Both operands of the division exact: the one rounding gives what strtod gives.
  const __m256d magnitudes = _mm256_div_pd(_mm256_cvtepi32_pd(thousandths), _mm256_set1_pd(1000.0));
  const auto sign_of = [&](int field) { return static_cast<long long>((minus >> (8 * field)) & 0xF ? 1 : 0) << 63; };
  const __m256d signs = _mm256_castsi256_pd(_mm256_setr_epi64x(sign_of(0), sign_of(1), sign_of(2), 0));
  alignas(32) double fields[4];
  _mm256_store_pd(fields, _mm256_xor_pd(magnitudes, signs));
  values[0] = fields[0];
  values[1] = fields[1];
  values[2] = fields[2];
  return true;
}

}  // namespace pairscore

#endif
