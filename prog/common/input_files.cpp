#include "common/input_files.h"

#include <cstdio>

namespace pairscore {

bool InputFiles::read(const std::string& name, Structure& structure, const Log& log) {
  last_ = reader_.read_for_scoring(name, structure, log);
  if (last_ == ReadOutcome::Read) {
    ++read_;
    return true;
  }
  if (progress_line_) std::fputc('\n', stderr);
  std::fputs(read_warning(last_, name).c_str(), stderr);
  failed_ = true;
  return false;
}

}  // namespace pairscore
