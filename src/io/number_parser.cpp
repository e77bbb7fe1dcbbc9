#include "io/number_parser.h"

#include <climits>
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

const char* parse_with_strtod(const char* p, const char* end, double& value) {
  // strtod needs a terminated string; the copy also keeps it inside [p, end).
  thread_local std::string copy;
  copy.assign(p, end);
  char* stop = nullptr;
  double parsed = std::strtod(copy.c_str(), &stop);
  if (stop == copy.c_str()) return nullptr;
  value = parsed;
  return p + (stop - copy.c_str());
}

}  // namespace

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

int parse_number_row(const char* p, const char* end, double* out, int capacity) {
  int count = 0;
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
    }
    if (count < capacity) out[count] = value;
    ++count;
    p = q;
  }
  return count;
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
