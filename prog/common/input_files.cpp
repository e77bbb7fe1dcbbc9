/*
 * Reads coordinate files through one reader, writes a warning for a failed one, and keeps the flag
 * that the exit status follows.
 */
#include "common/input_files.h"

#include <cstdio>

#include "common/messages.h"

namespace pairscore {

bool InputFiles::read(const std::string& name, Structure& structure, const ReadOptions& options) {
  // Stored before the test, so last_result() also tells why a read failed.
  last_ = reader_.read_file(name, structure, options);
  if (last_.ok()) return true;
  if (progress_line_) std::fputc('\n', messages_);
  std::fputs(read_warning_line(last_, name).c_str(), messages_);
  failed_ = true;
  return false;
}

void InputFiles::warn_model(const char* tool, ReadProblem problem, int model, const std::string& path) {
  std::fputs(model_warning_line(tool, problem, model, path).c_str(), messages_);
  note_incomplete();
}

}  // namespace pairscore
