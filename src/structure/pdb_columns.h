#pragma once
// The fixed columns of PDB records. (Internal to the library.)
#include <cstddef>
#include <string_view>

namespace pairscore {

// `count` characters from `first` (0-based), fewer where the line ends
// earlier, none where it ends before them.
inline std::string_view columns(std::string_view line, std::size_t first, std::size_t count) {
  if (first >= line.size()) return {};
  return line.substr(first, count);
}

}  // namespace pairscore
