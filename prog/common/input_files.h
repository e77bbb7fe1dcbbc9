#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "common/exit_status.h"
#include "pairscore/structure/structure_reader.h"

namespace pairscore {

// The per-file step of every program: a coordinate file is read for scoring,
// or gets its warning on standard error (see read_warning_line) and is
// remembered for the exit status.
class InputFiles {
 public:
  // With `progress_line`, a warning first ends the progress line on the terminal.
  explicit InputFiles(bool progress_line = false) : progress_line_(progress_line) {}

  // Where the warnings go (standard error unless told): a file worked on
  // among others has them written in its turn.
  void warn_to(std::FILE* messages) { messages_ = messages; }

  // False after the warning when the file cannot be used.
  bool read(const std::string& name, Structure& structure, const ReadOptions& options = {});

  // What became of the last file read.
  const ReadResult& last_result() const { return last_; }

  // The decompressed bytes of the last file read, valid until the next read
  // or finish_file().
  std::string_view last_text() const { return reader_.text(); }
  // Done with the last file (see StructureReader::finish_file).
  void finish_file() { reader_.finish_file(); }

  // A file or model that was read but cannot be used as asked (a model with
  // nothing to score among others, a chain a group names missing): its
  // warning has been written; the run ends with ExitUnreadableInput.
  void note_incomplete() { failed_ = true; }
  // The warning for a model with nothing to score among the models of a file.
  void warn_model(const char* tool, ReadProblem problem, int model, const std::string& path);

  int exit_status() const { return failed_ ? ExitUnreadableInput : ExitOk; }
  // Whether a file or model has been warned of since the last call.
  bool take_failure() { return std::exchange(failed_, false); }

 private:
  StructureReader reader_;
  bool progress_line_;
  std::FILE* messages_ = stderr;
  bool failed_ = false;
  ReadResult last_;
};

}  // namespace pairscore
