/*
 * Turns size texts into byte counts and back, with the units K, M, G and T as powers of 1024.
 */
#include "pairscore/io/byte_size.h"

#include <cmath>

namespace pairscore {

std::optional<std::uint64_t> parse_byte_size(std::string_view text) {
  std::size_t at = 0;
  long double whole = 0;
  bool digits = false;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, digits = true)
    whole = whole * 10 + (text[at] - '0');
  if (at < text.size() && text[at] == '.') {
    long double scale = 1;
    for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, digits = true)
      whole += (text[at] - '0') * (scale /= 10);
  }
  // One digit on either side of the point is enough: 5. and .5K pass, a bare K does not.
  if (!digits) return std::nullopt;
  std::string_view unit = text.substr(at);
  int power = 0;
  if (!unit.empty() && unit != "B") {
    const char letter = unit.front();
    const std::string_view letters = "KMGT";
    const std::size_t found = letters.find(static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter));
    if (found == std::string_view::npos) return std::nullopt;
    power = static_cast<int>(found) + 1;
    unit.remove_prefix(1);
    if (!(unit.empty() || unit == "B" || unit == "iB")) return std::nullopt;
  }
  const long double bytes = std::floor(whole * std::pow(1024.0L, power));
  // 2^64 is the first value that does not fit, and converting it would be undefined: 16777216T,
  // 2^24 times 2^40, stops here.
  if (!(bytes < 18446744073709551616.0L)) return std::nullopt;
  return static_cast<std::uint64_t>(bytes);
}

std::string byte_size_text(std::uint64_t bytes) {
  const char* units = "KMGT";
  int unit = -1;
  // 1572864 becomes 1536K, the last exact step. Without the zero test, 0 would climb to 0T.
  while (unit < 3 && bytes != 0 && bytes % 1024 == 0) {
    bytes /= 1024;
    ++unit;
  }
  return std::to_string(bytes) + (unit >= 0 ? std::string(1, units[unit]) : std::string());
}

}  // namespace pairscore
