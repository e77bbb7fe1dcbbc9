#include "pairscore/io/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pairscore {

namespace {

// The first of printf's texts with first_digits, first_digits + 1, ...
// digits (of precision, or after the point) that reads back to the value.
std::string first_exact(const char* format, int first_digits, double value) {
  char text[64];
  for (int digits = first_digits; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, format, digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

// The fewest significant digits of any decimal that reads back to the value
// (the shortest text std::to_chars finds). No text of fewer digits reads
// back, printf's among them, so the search for printf's first exact
// precision may start there; it usually ends there too, after one try
// instead of up to seventeen.
int fewest_digits(double value) {
  char text[64];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  int digits = 0;
  for (const char* c = text; c < written.ptr && *c != 'e'; ++c) digits += *c >= '0' && *c <= '9';
  return std::max(digits, 1);
}

}  // namespace

std::string shortest_text(double value) {
  if (!std::isfinite(value)) {
    char text[16];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
  }
  const std::string general = first_exact("%.*g", fewest_digits(value), value);
  if (general.find('e') == std::string::npos || !(std::fabs(value) >= 1 && std::fabs(value) < 1e16)) return general;
  // "10" rather than "1e+01": the fixed form when it is no longer (below 1
  // the exponent form always is shorter).
  const std::string fixed = first_exact("%.*f", 0, value);
  return fixed.size() <= general.size() ? fixed : general;
}

}  // namespace pairscore
