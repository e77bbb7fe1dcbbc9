/*
 * Reads structures through reader_, counts those that succeed and remembers in failed_ that one
 * did not.
 */
#include "cli/input_files.h"

#include <cstdio>
#include <optional>

namespace pairscore {

bool InputFiles::read(const std::string& name, Structure& structure, const Log& log) {
  const std::optional<std::string> warning = reader_.read_scorable(name, structure, log);
  if (!warning) {
    ++read_;
    return true;
  }
  // Ends an open progress line so that the warning starts on a line of its own.
  if (progress_line_) std::fputc('\n', stderr);
  std::fputs(warning->c_str(), stderr);
  failed_ = true;
  return false;
}

}  // namespace pairscore
