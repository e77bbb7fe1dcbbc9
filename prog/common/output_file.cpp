#include "common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "common/paths.h"
#include "common/usage_error.h"

namespace pairscore {

namespace {

// The temporary files to remove if the process is stopped by a signal: one
// slot per output file open at once. The handler reads nothing else.
struct PendingRemoval {
  char path[4096];
  volatile std::sig_atomic_t armed;
};
constexpr int RemovalSlots = 16;
PendingRemoval pending_removals[RemovalSlots];

void remove_and_reraise(int signal_number) {
  for (PendingRemoval& pending : pending_removals)
    if (pending.armed) unlink(pending.path);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// The slot armed for `path`, or -1 when none is free (the file is then
// removed by the destructor only).
int arm_removal(const std::string& path) {
  if (path.size() >= sizeof pending_removals[0].path) return -1;
  for (int slot = 0; slot < RemovalSlots; ++slot) {
    PendingRemoval& pending = pending_removals[slot];
    if (pending.armed) continue;
    std::memcpy(pending.path, path.c_str(), path.size() + 1);
    // The path is whole before the handler can see the slot armed.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pending.armed = 1;
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
      // A signal the tool was started to ignore (nohup, a background job) stays ignored.
      struct sigaction current {};
      if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
      std::signal(signal_number, remove_and_reraise);
    }
    return slot;
  }
  return -1;
}

void disarm_removal(int& slot) {
  if (slot >= 0) pending_removals[slot].armed = 0;
  slot = -1;
}

[[noreturn]] void fail(const std::string& path, int error) {
  throw OutputError("cannot write " + path + ": " + std::strerror(error));
}

// The stream's writes go straight to the descriptor, and the first error
// they meet is kept for commit() to report.
ssize_t write_to_sink(void* cookie, const char* bytes, std::size_t size) {
  auto& sink = *static_cast<OutputFile::Sink*>(cookie);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t wrote = ::write(sink.fd, bytes + done, size - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      if (sink.error == 0) sink.error = errno;
      return done > 0 ? static_cast<ssize_t>(done) : -1;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return static_cast<ssize_t>(done);
}

int close_sink(void* cookie) {
  auto& sink = *static_cast<OutputFile::Sink*>(cookie);
  if (sink.owned && ::close(sink.fd) != 0 && sink.error == 0) sink.error = errno;
  sink.fd = -1;
  return sink.error == 0 ? 0 : -1;
}

std::FILE* stream_of(OutputFile::Sink& sink) {
  const cookie_io_functions_t functions{nullptr, write_to_sink, nullptr, close_sink};
  std::FILE* stream = fopencookie(&sink, "w", functions);
  // A terminal sees each row as it is written.
  if (stream && isatty(sink.fd)) std::setvbuf(stream, nullptr, _IOLBF, BUFSIZ);
  return stream;
}

}  // namespace

std::string follow_links(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length < 0) return current;
    target.resize(static_cast<std::size_t>(length));
    current = !target.empty() && target[0] == '/' ? target : directory_of(current) + target;
  }
  fail(path, ELOOP);
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat one, other;
  return ::stat(a.c_str(), &one) == 0 && ::stat(b.c_str(), &other) == 0 && one.st_dev == other.st_dev &&
         one.st_ino == other.st_ino;
}

namespace {

// What an output would write, whatever its spelling: an existing file by its
// identity, a new one by its folder's identity and its name (the folder's
// path as written when it does not exist).
struct OutputPlace {
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;  // empty for an existing file
  auto operator<=>(const OutputPlace&) const = default;
};

std::optional<OutputPlace> place_of(const std::string& output, bool& exists) {
  struct stat info;
  exists = ::stat(output.c_str(), &info) == 0;
  if (exists) {
    if (!S_ISREG(info.st_mode)) return std::nullopt;  // a device or a pipe replaces nothing
    return OutputPlace{info.st_dev, info.st_ino, {}};
  }
  const std::string target = follow_links(output);
  const std::string folder = directory_of(target);
  if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0) return OutputPlace{0, 0, absolute_path(target)};
  return OutputPlace{info.st_dev, info.st_ino, file_name_of(target)};
}

}  // namespace

void refuse_outputs_over_inputs(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs) {
  // The existing files that the outputs would replace, by identity.
  std::map<std::pair<dev_t, ino_t>, const std::string*> replaced;
  std::set<OutputPlace> places;
  for (const std::string& output : outputs) {
    if (output.empty()) continue;
    bool exists = false;
    const std::optional<OutputPlace> place = place_of(output, exists);
    if (!place) continue;
    if (!places.insert(*place).second)
      throw UsageError("two outputs would be " + output + "; the outputs go to different files");
    if (exists) replaced.emplace(std::pair{place->device, place->inode}, &output);
  }
  if (replaced.empty()) return;
  for (const std::string& input : inputs) {
    struct stat info;
    if (::stat(input.c_str(), &info) != 0) continue;
    const auto hit = replaced.find({info.st_dev, info.st_ino});
    if (hit != replaced.end())
      throw UsageError("the output " + *hit->second + " is the input " + input +
                       "; it would be replaced, so nothing was read or written");
  }
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
  if (path.empty()) {
    sink_ = {STDOUT_FILENO, false, 0};
    stream_ = stream_of(sink_);
    if (!stream_) fail("the output", errno);
    return;
  }
  target_ = follow_links(path);
  struct stat existing;
  const bool exists = stat(target_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) fail(path, EISDIR);
  if (exists && !S_ISREG(existing.st_mode)) {
    const int fd = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) fail(path, errno);
    sink_ = {fd, true, 0};
    stream_ = stream_of(sink_);
    if (!stream_) {
      const int error = errno;
      ::close(fd);
      fail(path, error);
    }
    return;
  }
  std::string name = directory_of(target_) + ".pairscore-output.XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) fail(path, errno);
  temporary_ = name;
  removal_slot_ = arm_removal(temporary_);
  // mkstemp makes the file private; give it the mode of the file it
  // replaces, or the mode a newly created file gets.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, exists ? existing.st_mode & 07777 : 0666 & ~mask);
  sink_ = {fd, true, 0};
  stream_ = stream_of(sink_);
  if (!stream_) {
    const int error = errno;
    ::close(fd);
    unlink(temporary_.c_str());
    disarm_removal(removal_slot_);
    fail(path, error);
  }
}

void OutputFile::commit() {
  const std::string& name = path_.empty() ? std::string("the output") : path_;
  const int closed = std::fclose(stream_);
  stream_ = nullptr;
  if (closed != 0 || sink_.error != 0) fail(name, sink_.error != 0 ? sink_.error : EIO);
  if (!temporary_.empty()) {
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) fail(path_, errno);
    disarm_removal(removal_slot_);
  }
  committed_ = true;
}

OutputFile::~OutputFile() {
  if (stream_) std::fclose(stream_);
  if (!committed_ && !temporary_.empty()) {
    unlink(temporary_.c_str());
    disarm_removal(removal_slot_);
  }
}

}  // namespace pairscore
