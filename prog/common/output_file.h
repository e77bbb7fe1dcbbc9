#pragma once
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace pairscore {

// An output file that cannot be created or written; the tools end with
// ExitOutputFailed, as pairscore does when it cannot write its results.
struct OutputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A companion tool's output file, which appears whole or not at all: it is
// written into a temporary file in the directory of the file it replaces and
// renamed into place by commit(). A path that is a symbolic link writes the
// file the link points to (the link stays). Until commit(), the destructor
// (an error, an exception) or a SIGINT, SIGTERM or SIGHUP removes the
// temporary file (every one a tool has open) and leaves any earlier file of
// that name as it was. An empty path means standard output, and an existing
// file that is not a regular one (a device, a pipe) is written directly. The
// constructor and commit() throw OutputError with the reason when the file
// cannot be created or written (the first error met while writing, such as
// "No space left on device").
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::FILE* stream() const { return stream_; }
  void commit();

  // Where the bytes go; the error of the first write that failed.
  struct Sink {
    int fd = -1;
    bool owned = false;  // closed with the stream
    int error = 0;
  };

 private:
  std::string path_;       // as given
  std::string target_;     // the file written, its links followed
  std::string temporary_;  // empty when writing directly
  int removal_slot_ = -1;  // the signal handler's entry for the temporary file
  Sink sink_;
  std::FILE* stream_ = nullptr;
  bool committed_ = false;
};

// The file a path names once its symbolic links are followed (the path
// itself when it is not a link, or names nothing yet); throws OutputError
// for a loop of links.
std::string follow_links(const std::string& path);

// Whether two paths name one existing file (through links too).
bool same_file(const std::string& a, const std::string& b);

// Throws UsageError when one of the outputs would replace one of the inputs
// or another output (the same file by its identity, through links too; a
// file not there yet by its folder's identity and its name, however the
// path spells them), so that a tool stops before it reads or writes
// anything. Outputs that are not regular files (a device, a pipe) are not
// compared. Takes n log n in the number of paths.
void refuse_outputs_over_inputs(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs);

}  // namespace pairscore
