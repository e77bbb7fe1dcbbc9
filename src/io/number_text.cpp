#include "pairscore/io/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pairscore {

namespace {

// The first of printf's texts with 0, 1, 2, ... digits (of precision, or after
// the point) that reads back to the value.
std::string first_exact(const char* format, int first_digits, double value) {
  char text[64];
  for (int digits = first_digits; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, format, digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

}  // namespace

std::string shortest_text(double value) {
  if (!std::isfinite(value)) {
    char text[16];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
  }
  const std::string general = first_exact("%.*g", 1, value);
  if (general.find('e') == std::string::npos || !(std::fabs(value) >= 1 && std::fabs(value) < 1e16)) return general;
  // "10" rather than "1e+01": the fixed form when it is no longer (below 1
  // the exponent form always is shorter).
  const std::string fixed = first_exact("%.*f", 0, value);
  return fixed.size() <= general.size() ? fixed : general;
}

}  // namespace pairscore
