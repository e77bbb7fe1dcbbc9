#pragma once
// Tab-separated tables as TSV readers (pandas, R, Python's csv) take them.
#include <cstdio>
#include <string>
#include <vector>

namespace pairscore {

// A field quoted, with inner quotes doubled, when it holds a tab, a line
// break or a quote; as it is otherwise.
inline std::string tsv_field(const std::string& text) {
  if (text.find_first_of("\t\n\r\"") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

inline void write_tsv_row(std::FILE* out, const std::vector<std::string>& fields) {
  for (std::size_t k = 0; k < fields.size(); ++k) {
    std::fputs(tsv_field(fields[k]).c_str(), out);
    std::fputc(k + 1 < fields.size() ? '\t' : '\n', out);
  }
}

}  // namespace pairscore
