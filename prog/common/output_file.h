#pragma once
#include <cstdio>
#include <stdexcept>
#include <string>

namespace pairscore {

// An output file that cannot be created or written; the tools end with
// ExitOutputFailed, as pairscore does when it cannot write its results.
struct OutputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A companion tool's output file, which appears whole or not at all: it is
// written into a temporary file in the same directory and renamed into place
// by commit(). Until then, the destructor (an error, an exception) or a
// SIGINT, SIGTERM or SIGHUP removes the temporary file and leaves any earlier
// file of that name as it was. An empty path means standard output, and an
// existing file that is not a regular one (a device, a pipe) is written
// directly. The constructor and commit() throw OutputError with the reason
// when the file cannot be created or written.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::FILE* stream() const { return stream_; }
  void commit();

 private:
  std::string path_;
  std::string temporary_;  // empty when writing directly
  std::FILE* stream_ = nullptr;
  bool committed_ = false;
};

}  // namespace pairscore
