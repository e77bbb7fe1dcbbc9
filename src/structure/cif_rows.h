#pragma once
// What the mmCIF reader reads of a CIF text with gemmi. (Also
// compiled as C++17, for gemmi's CIF types under clang.)
#include <gemmi/cif.hpp>

#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace pairscore {

// The CIF document of `text`; nothing when the text is not valid CIF.
inline std::optional<gemmi::cif::Document> read_cif(std::string_view text) {
  try {
    return gemmi::cif::read_memory(text.data(), text.size(), "structure");
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The first column of `preferred` that the table has, as an unquoted string
// ("" for a missing value, "?" or ".").
inline std::string cif_value(gemmi::cif::Table::Row& row, std::initializer_list<int> preferred) {
  for (int column : preferred)
    if (row.has(column)) return gemmi::cif::as_string(row[column]);
  return {};
}

}  // namespace pairscore
