// The AVX-512 VBMI2 kernel of the count-row reader (see number_row.h).
#include "io/number_row.h"

#if PAIRSCORE_X86_KERNELS
#include <immintrin.h>

#include <cstdint>

namespace pairscore {

PAIRSCORE_AVX512_WARNINGS_OFF
// Each number's digits are gathered, right-aligned, into eight bytes (leading
// '0's), and the eight bytes become its value in three multiply-add steps.
// The values are exact, as the scalar reading's are.
__attribute__((target("avx512f,avx512bw,avx512dq,avx512vbmi,avx512vbmi2"))) int avx512_whole_numbers(
    const char* p, const char* end, double* out, std::ptrdiff_t stride, int capacity, int& count) {
  // A digit at p counts as the start of a number, so p must not stand inside one. Every return of
  // 0 or -1 comes before the first store, so out and count are then unchanged.
  const std::ptrdiff_t available = end - p;
  // A shift by 64 would be undefined, so a full block takes its mask separately. With 5 bytes left
  // the mask is 0b11111; the masked load doesn't touch the bytes past end and gives zeros for
  // them.
  const __mmask64 in_text = available >= 64 ? ~__mmask64{0} : (__mmask64{1} << available) - 1;
  const __m512i block = _mm512_maskz_loadu_epi8(in_text, p);
  // The subtraction wraps bytes below '0' round to large unsigned values, so one comparison tests
  // both ends of the range.
  const std::uint64_t digits =
      _mm512_cmple_epu8_mask(_mm512_sub_epi8(block, _mm512_set1_epi8('0')), _mm512_set1_epi8(9)) & in_text;
  const std::uint64_t white =
      _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8(' ')) |
      _mm512_cmple_epu8_mask(_mm512_sub_epi8(block, _mm512_set1_epi8('\t')), _mm512_set1_epi8(4));  // \t..\r
  if ((white | digits | ~in_text) != ~std::uint64_t{0}) return 0;
  // For "12 345" the digits are bits 0, 1, 3, 4 and 5, the starts bits 0 and 3, and the ends bits
  // 1 and 5.
  std::uint64_t starts = digits & ~(digits << 1);
  std::uint64_t ends = digits & ~(digits >> 1);
  int done = available >= 64 ? 64 : static_cast<int>(available);
  if (digits >> 63) {  // the last number may go on in the next block
    const int open = 63 - __builtin_clzll(starts);
    if (open == 0) return 0;
    done = open;
    // The open number loses its start and its end together, so the two masks keep the same number
    // of bits; the next call reads it from its first digit.
    starts &= ~(~std::uint64_t{0} << open);
    ends &= ~(~std::uint64_t{0} << open);
  }
  const int numbers = __builtin_popcountll(starts);
  if (numbers > capacity - count) return -1;
  const __m512i positions = _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46,
                                            45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28,
                                            27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10,
                                            9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  // Compressing packs the chosen positions to the front, so byte k of first and of last belongs to
  // number k. A block has at most 32 numbers.
  const __m512i first = _mm512_maskz_compress_epi8(starts, positions);
  const __m512i last = _mm512_maskz_compress_epi8(ends, positions);
  // Bytes past the last number are zero in both vectors and can't trip this test.
  if (_mm512_cmpgt_epi8_mask(_mm512_sub_epi8(last, first), _mm512_set1_epi8(7))) return -1;
  // Byte m of lane k: number k's digit at last - 7 + m, or '0' before its first.
  const __m512i lane_of_byte =
      _mm512_set_epi64(0x0707070707070707, 0x0606060606060606, 0x0505050505050505, 0x0404040404040404,
                       0x0303030303030303, 0x0202020202020202, 0x0101010101010101, 0);
  const __m512i back = _mm512_set1_epi64(0x00FFFEFDFCFBFAF9);  // m - 7 for m = 0..7
  const __m512i tens = _mm512_set1_epi16(0x010A), hundreds = _mm512_set1_epi32(0x00010064);
  for (int group = 0; group < numbers; group += 8) {
    const __m512i which = _mm512_add_epi8(lane_of_byte, _mm512_set1_epi8(static_cast<char>(group)));
    // Every byte of a lane gets its number's last position plus -7 to 0. Near the block's start
    // this may be negative; the signed comparison with first then leaves '0' there.
    const __m512i from = _mm512_add_epi8(_mm512_permutexvar_epi8(which, last), back);
    const __mmask64 inside = _mm512_cmpge_epi8_mask(from, _mm512_permutexvar_epi8(which, first));
    const __m512i text = _mm512_mask_permutexvar_epi8(_mm512_set1_epi8('0'), inside, from, block);
    // "12345678" becomes the pairs 12, 34, 56, 78, then the fours 1234 and 5678, then 1234 * 10000
    // + 5678.
    const __m512i pairs = _mm512_maddubs_epi16(_mm512_sub_epi8(text, _mm512_set1_epi8('0')), tens);
    const __m512i fours = _mm512_madd_epi16(pairs, hundreds);
    const __m512i values = _mm512_add_epi64(_mm512_mul_epu32(fours, _mm512_set1_epi64(10000)),
                                            _mm512_srli_epi64(fours, 32));
    const int left = numbers - group;
    // The last group may have fewer than eight numbers: with 3 left the mask is 0b111, and the
    // other lanes' leftovers are not written.
    const __mmask8 store = left >= 8 ? __mmask8{0xFF} : static_cast<__mmask8>((1u << left) - 1);
    const __m512d numbers_as_doubles = _mm512_cvtepu64_pd(values);
    if (stride == 1) {
      _mm512_mask_storeu_pd(out + count + group, store, numbers_as_doubles);
    } else {
      // Number i of the whole row goes to out[i * stride]; the scatter's scale of 8 turns slots
      // into bytes.
      const __m512i slots = _mm512_mullo_epi64(
          _mm512_add_epi64(_mm512_set1_epi64(count + group), _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0)),
          _mm512_set1_epi64(stride));
      _mm512_mask_i64scatter_pd(out, store, slots, numbers_as_doubles, 8);
    }
  }
  count += numbers;
  return done;
}
PAIRSCORE_AVX512_WARNINGS_ON

}  // namespace pairscore

#endif
