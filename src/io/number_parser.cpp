#include "pairscore/io/number_parser.h"

#include "io/number_row.h"

#if PAIRSCORE_SSE2
#include <emmintrin.h>
#endif

#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pairscore {
namespace {

// Powers of ten that a double holds exactly.
constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

const char* parse_terminated(const char* p, const char* copy, double& value) {
  char* stop = nullptr;
  double parsed = std::strtod(copy, &stop);
  if (stop == copy) return nullptr;
  value = parsed;
  return p + (stop - copy);
}

const char* parse_with_strtod(const char* p, const char* end, double& value) {
  // strtod needs a terminated string; the copy also keeps it inside [p, end).
  // Short texts, the usual case, are copied onto the stack.
  const std::size_t length = static_cast<std::size_t>(end - p);
  char short_copy[256];
  if (length < sizeof short_copy) {
    if (length) std::memcpy(short_copy, p, length);  // an empty text may have no bytes at all
    short_copy[length] = '\0';
    return parse_terminated(p, short_copy, value);
  }
  const std::string copy(p, end);
  return parse_terminated(p, copy.c_str(), value);
}

constexpr std::uint64_t ByteOnes = 0x0101010101010101, ByteHighs = 0x8080808080808080;

// Bit 7 of each byte of the result is set where that byte of `word` is an
// ASCII digit (each byte's low seven bits plus a constant stay below 0x100, so
// no carry crosses into the next byte).
std::uint64_t digit_bytes(std::uint64_t word) {
  const std::uint64_t low7 = word & ~ByteHighs;
  const std::uint64_t at_least_zero = low7 + ByteOnes * (0x80 - '0');
  const std::uint64_t above_nine = low7 + ByteOnes * (0x80 - ('9' + 1));
  return at_least_zero & ~above_nine & ~word & ByteHighs;
}

// Bit 7 set where the byte is a space.
std::uint64_t space_bytes(std::uint64_t word) {
  const std::uint64_t low7 = (word ^ (ByteOnes * ' ')) & ~ByteHighs;
  return ~((low7 + ~ByteHighs) | (word ^ (ByteOnes * ' '))) & ByteHighs;
}

// The value of eight ASCII digits, the first in the lowest byte.
std::uint64_t eight_digits(std::uint64_t word) {
  word -= ByteOnes * '0';
  word = word * 10 + (word >> 8);
  return (((word & 0x000000FF000000FF) * 0x000F424000000064) +
          (((word >> 16) & 0x000000FF000000FF) * 0x0000271000000001)) >>
         32;
}

// A whole number below 2^52 as a double, through its bit pattern: 2^52 + n
// less 2^52. (A conversion instruction would also wait for whatever last
// wrote its register, chaining independent numbers together: every coordinate
// field's division to the previous one's.)
double small_whole_number(std::uint64_t n) {
  return std::bit_cast<double>(std::uint64_t{0x4330000000000000} | n) - 4503599627370496.0;
}

// The value of the `length` (1..8) ASCII digits at p; p[0..8) must be readable.
std::uint64_t short_digits(const char* p, int length) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if (length < 8) word = (word << (8 * (8 - length))) | ((ByteOnes * '0') >> (8 * length));
  return eight_digits(word);
}

}  // namespace

void classify_64_bytes_bytewise(const char* p, std::uint64_t& white, std::uint64_t& digits) {
  white = digits = 0;
  for (int k = 0; k < 64; ++k) {
    const unsigned char c = static_cast<unsigned char>(p[k]);
    white |= static_cast<std::uint64_t>(is_space(static_cast<char>(c))) << k;
    digits |= static_cast<std::uint64_t>(static_cast<unsigned char>(c - '0') <= 9) << k;
  }
}

void classify_64_bytes(const char* p, std::uint64_t& white, std::uint64_t& digits) {
#if PAIRSCORE_SSE2
  white = digits = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const __m128i from_tab = _mm_sub_epi8(bytes, _mm_set1_epi8('\t'));  // \t \n \v \f \r: 0..4
    const __m128i from_zero = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i is_white = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                          _mm_cmpeq_epi8(_mm_min_epu8(from_tab, _mm_set1_epi8(4)), from_tab));
    const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(from_zero, _mm_set1_epi8(9)), from_zero);
    white |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(is_white))) << (16 * k);
    digits |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(is_digit))) << (16 * k);
  }
#else
  classify_64_bytes_bytewise(p, white, digits);
#endif
}

namespace {

// Reads the whole numbers of a row 64 bytes at a time, as parse_number_row's
// loop would: each run of at most 15 digits between white space is one number.
// Stops before anything else (a sign, a point, a longer run), before a number
// that may run past the bytes classified, and when fewer than 72 bytes are
// left (the digits of a number are read eight bytes at a time; the vector
// kernel reads to the end); `count` and the returned position say how far it got.
const char* whole_number_blocks(const char* p, const char* end, double* out, std::ptrdiff_t stride, int capacity,
                                int& count, KernelSet kernels) {
  const bool number_kernel = kernels == KernelSet::Avx512 && processor().number_kernel;
#if PAIRSCORE_X86_KERNELS
  while (number_kernel && count <= capacity && p < end) {
    const int read = avx512_whole_numbers(p, end, out, stride, capacity, count);
    if (read == 0) return p;
    if (read < 0) break;
    p += read;
  }
#else
  (void)number_kernel;
#endif
  while (count <= capacity && end - p >= 72) {
    std::uint64_t white, digits;
    classify_64_bytes(p, white, digits);
    if ((white | digits) != ~std::uint64_t{0}) return p;
    // p is at white space or at the start of a number: a digit at bit 0 starts one.
    std::uint64_t starts = digits & ~(digits << 1);
    if ((digits & (digits >> 1)) == 0) {
      // Only numbers of one digit (the zeros of a sparse count table): each
      // is its digit. One in the last byte may go on past the block.
      const int open = static_cast<int>(digits >> 63);
      const std::uint64_t numbers = starts & ~(static_cast<std::uint64_t>(open) << 63);
      if (count + __builtin_popcountll(numbers) < capacity) {
        for (std::uint64_t rest = numbers; rest; rest &= rest - 1)
          out[count++ * stride] = static_cast<double>(p[__builtin_ctzll(rest)] - '0');
        p += 64 - open;
        continue;
      }
    }
    int done = 64;  // bytes fully read: all of them when no number is left open
    while (starts) {
      const int start = __builtin_ctzll(starts);
      const std::uint64_t after_run = ~(digits >> start);  // bit k: p[start + k] is not a digit (or k >= 64 - start)
      const int length = after_run ? __builtin_ctzll(after_run) : 64;
      if (start + length == 64) {
        done = start;
        break;
      }
      if (length > 15) return p + start;
      const std::uint64_t value = length <= 8 ? short_digits(p + start, length)
                                              : short_digits(p + start, length - 8) * 100000000 +
                                                    short_digits(p + start + length - 8, 8);
      if (count < capacity) out[count * stride] = small_whole_number(value);
      if (++count > capacity) return p + start + length;
      starts &= starts - 1;
    }
    if (done == 0) return p;  // one run of 64 digits: too long either way
    p += done;
  }
  return p;
}

}  // namespace

const char* parse_fixed_decimal(const char* p, const char* end, double& value) {
  if (end - p < 9) return nullptr;
  const char after = p[8];
  if (is_digit(after) || after == 'e' || after == 'E') return nullptr;  // the number would go on
  return parse_decimal_field(p, value) ? p + 8 : nullptr;
}

bool parse_decimal_field(const char* p, double& value) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  const std::uint64_t not_spaces = ~space_bytes(word) & ByteHighs;
  if (not_spaces == 0) return false;
  const int lead = __builtin_ctzll(not_spaces) / 8;
  word >>= 8 * lead;
  int length = 8 - lead;
  const char first = static_cast<char>(word);
  const bool negative = first == '-';
  if (first == '-' || first == '+') {
    word >>= 8;
    --length;
  }
  // The rest: digits, one point, digits, with at least one digit before the point.
  const std::uint64_t in_field = length == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * length)) - 1;
  const std::uint64_t others = ~digit_bytes(word) & ByteHighs & in_field;
  if (others == 0 || (others & (others - 1)) != 0) return false;  // not exactly one non-digit
  const int whole = __builtin_ctzll(others) / 8;
  if (whole == 0 || static_cast<char>(word >> (8 * whole)) != '.') return false;
  // The digits without the point (at most seven), padded with leading zeros to eight.
  const int count = length - 1;
  const std::uint64_t low = (std::uint64_t{1} << (8 * whole)) - 1;
  const std::uint64_t joined = (word & low) | ((word >> 8) & ~low & ((std::uint64_t{1} << (8 * count)) - 1));
  const std::uint64_t padded = (joined << (8 * (8 - count))) | ((ByteOnes * '0') >> (8 * count));
  // Both operands are exact: the one rounding gives what strtod gives.
  const double magnitude = small_whole_number(eight_digits(padded)) / ExactPowersOfTen[count - whole];
  value = negative ? -magnitude : magnitude;
  return true;
}

bool parse_three_decimal_fields(const char* p, double values[3]) {
#if PAIRSCORE_X86_KERNELS
  if (use_kernels(KernelSet::Avx2) && avx2_point_three_fields(p, values)) return true;
#endif
  double parsed[3];
  for (int k = 0; k < 3; ++k)
    if (!parse_decimal_field(p + 8 * k, parsed[k])) return false;
  for (int k = 0; k < 3; ++k) values[k] = parsed[k];
  return true;
}

const char* parse_double(const char* p, const char* end, double& value) {
  const char* start = p;
  while (p < end && is_space(*p)) ++p;
  const char* q = p;
  bool negative = false;
  if (q < end && (*q == '+' || *q == '-')) negative = (*q++ == '-');
  std::uint64_t mantissa = 0;
  int significant = 0;
  int fraction_digits = 0;
  bool any_digit = false;
  for (; q < end && is_digit(*q); ++q) {
    any_digit = true;
    if (mantissa != 0 || *q != '0') ++significant;
    mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
    if (significant > 19) return parse_with_strtod(start, end, value);
  }
  if (q < end && *q == '.') {
    for (++q; q < end && is_digit(*q); ++q) {
      any_digit = true;
      if (mantissa != 0 || *q != '0') ++significant;
      mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
      ++fraction_digits;
      if (significant > 19) return parse_with_strtod(start, end, value);
    }
  }
  // Exponents, hexadecimal, inf and nan, and anything beyond the exact range
  // are left to the C library.
  if (!any_digit || fraction_digits > 22 || mantissa > (std::uint64_t{1} << 53) ||
      (q < end && (*q == 'e' || *q == 'E' || *q == 'x' || *q == 'X')))
    return parse_with_strtod(start, end, value);
  // Both operands are exact, so the one rounding of the division gives the
  // correctly rounded value, as strtod does.
  double magnitude = static_cast<double>(mantissa) / ExactPowersOfTen[fraction_digits];
  value = negative ? -magnitude : magnitude;
  return q;
}

NumberRow read_number_row_using(KernelSet kernels, const char* p, const char* end, double* out, int capacity,
                                std::ptrdiff_t stride) {
  NumberRow row{0, true};
  int& count = row.count;
  p = whole_number_blocks(p, end, out, stride, capacity, count, kernels);
  while (count <= capacity) {
    while (p < end && is_space(*p)) ++p;
    // Up to 15 digits followed by white space or the end: exact as an integer.
    const char* q = p;
    std::uint64_t whole = 0;
    while (q < end && is_digit(*q) && q - p < 15) whole = whole * 10 + static_cast<unsigned>(*q++ - '0');
    double value;
    if (q > p && (q == end || is_space(*q))) {
      value = static_cast<double>(whole);
    } else if ((q = parse_double(p, end, value)) == nullptr) {
      break;
    } else {
      row.whole_numbers = false;
    }
    if (count < capacity) out[count * stride] = value;
    ++count;
    p = q;
  }
  return row;
}

NumberRow read_number_row(const char* p, const char* end, double* out, int capacity, std::ptrdiff_t stride) {
  return read_number_row_using(processor().kernels, p, end, out, capacity, stride);
}

int parse_number_row(const char* p, const char* end, double* out, int capacity, std::ptrdiff_t stride) {
  return read_number_row(p, end, out, capacity, stride).count;
}

const char* parse_int(const char* p, const char* end, int& value) {
  while (p < end && is_space(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = (*p++ == '-');
  if (p == end || !is_digit(*p)) return nullptr;
  long long magnitude = 0;
  for (; p < end && is_digit(*p); ++p) {
    magnitude = magnitude * 10 + (*p - '0');
    if (magnitude > static_cast<long long>(INT_MAX) + 1) {
      magnitude = static_cast<long long>(INT_MAX) + 2;  // saturate: out of range either way
    }
  }
  long long signed_value = negative ? -magnitude : magnitude;
  if (signed_value < INT_MIN || signed_value > INT_MAX) return nullptr;
  value = static_cast<int>(signed_value);
  return p;
}

const char* parse_word(const char* p, const char* end, std::string_view& word) {
  while (p < end && is_space(*p)) ++p;
  if (p == end) return nullptr;
  const char* begin = p;
  while (p < end && !is_space(*p)) ++p;
  word = std::string_view(begin, static_cast<std::size_t>(p - begin));
  return p;
}

}  // namespace pairscore
