#include "pairscore/io/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pairscore {

std::string shortest_text(double value) {
  char text[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::isnan(value) || std::strtod(text, nullptr) == value) break;
  }
  return text;
}

}  // namespace pairscore
