#include "common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include "common/paths.h"

namespace pairscore {

namespace {

// The temporary file to remove if the process is stopped by a signal. Only
// one output file is open at a time in a tool; the handler reads nothing else.
char pending_removal[4096];
volatile std::sig_atomic_t removal_armed = 0;

void remove_and_reraise(int signal_number) {
  if (removal_armed) unlink(pending_removal);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void arm_removal(const std::string& path) {
  if (path.size() >= sizeof pending_removal) return;
  std::memcpy(pending_removal, path.c_str(), path.size() + 1);
  removal_armed = 1;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal_number, remove_and_reraise);
}

void disarm_removal() { removal_armed = 0; }

[[noreturn]] void fail(const std::string& path, int error) {
  throw OutputError("cannot write " + path + ": " + std::strerror(error));
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path) {
  if (path.empty()) {
    stream_ = stdout;
    return;
  }
  struct stat existing;
  const bool exists = stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) fail(path, EISDIR);
  if (exists && !S_ISREG(existing.st_mode)) {
    stream_ = std::fopen(path.c_str(), "w");
    if (!stream_) fail(path, errno);
    return;
  }
  std::string name = directory_of(path) + ".pairscore-output.XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) fail(path, errno);
  temporary_ = name;
  arm_removal(temporary_);
  // mkstemp makes the file private; give it the mode a newly created file gets.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  stream_ = fdopen(fd, "w");
  if (!stream_) {
    const int error = errno;
    close(fd);
    unlink(temporary_.c_str());
    disarm_removal();
    fail(path, error);
  }
}

void OutputFile::commit() {
  const bool failed_before = std::ferror(stream_) != 0;
  if (stream_ == stdout) {
    if (std::fflush(stdout) != 0 || failed_before) fail("the output", errno ? errno : EIO);
    committed_ = true;
    return;
  }
  const int closed = std::fclose(stream_);
  const int error = errno;
  stream_ = nullptr;
  if (closed != 0 || failed_before) fail(path_, closed != 0 ? error : EIO);
  if (!temporary_.empty()) {
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) fail(path_, errno);
    disarm_removal();
  }
  committed_ = true;
}

OutputFile::~OutputFile() {
  if (stream_ && stream_ != stdout) std::fclose(stream_);
  if (!committed_ && !temporary_.empty()) {
    unlink(temporary_.c_str());
    disarm_removal();
  }
}

}  // namespace pairscore
