#pragma once
// What the mmCIF reader reads of a CIF text with gemmi. (Also
// compiled as C++17, for gemmi's CIF types under clang.)
#include <gemmi/cif.hpp>

#include <exception>
#include <new>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace pairscore {

// The CIF document of `text`; nothing when the text is not valid CIF, with
// the parser's account of what is wrong in `*error` ("line 3: ..."). Running
// out of memory is not a syntax error: std::bad_alloc goes on to the caller.
inline std::optional<gemmi::cif::Document> read_cif(std::string_view text, std::string* error = nullptr) {
  try {
    return gemmi::cif::read_memory(text.data(), text.size(), "line");
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& failure) {
    if (error) {
      // "line:3:7: ..." as "line 3:7: ...".
      *error = failure.what();
      if (error->rfind("line:", 0) == 0) (*error)[4] = ' ';
    }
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

// A value as CIF writes it: bare when it can be, else quoted, or as a text
// field when it holds a line break. A line of a text field that begins with
// ';' would end the field, so it gets a blank before it (no value that CIF
// can hold has one).
inline std::string cif_quoted(const std::string& value) {
  std::string text;
  text.reserve(value.size());
  for (std::size_t k = 0; k < value.size(); ++k) {
    text += value[k];
    if (value[k] == '\n' && k + 1 < value.size() && value[k + 1] == ';') text += ' ';
  }
  return gemmi::cif::quote(std::move(text));
}

}  // namespace pairscore
