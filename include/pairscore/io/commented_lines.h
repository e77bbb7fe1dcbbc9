#pragma once
// The lines of a small text file of settings, one by one and numbered, each
// without its comment: what the readers of form.txt and residue-stats.txt share.
#include <string_view>

#include "pairscore/io/number_parser.h"

namespace pairscore {

class CommentedLines {
 public:
  explicit CommentedLines(std::string_view text) : rest_(text) {}

  // The next line without its line end and without what follows a '#';
  // false after the last line.
  bool next(std::string_view& line) {
    if (rest_.empty()) return false;
    const std::size_t newline = rest_.find('\n');
    line = rest_.substr(0, newline);
    rest_.remove_prefix(newline == std::string_view::npos ? rest_.size() : newline + 1);
    ++number_;
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    return true;
  }
  // The next line that holds anything, as its first word and the rest, each
  // without the blanks around it; false after the last line.
  bool next_setting(std::string_view& key, std::string_view& value) {
    std::string_view line;
    while (next(line)) {
      line = trimmed(line);
      if (line.empty()) continue;
      std::size_t gap = 0;
      while (gap < line.size() && !is_space(line[gap])) ++gap;
      key = line.substr(0, gap);
      value = trimmed(line.substr(gap));
      return true;
    }
    return false;
  }
  // The number of the line last given, from 1.
  int number() const { return number_; }

 private:
  std::string_view rest_;
  int number_ = 0;
};

}  // namespace pairscore
