#include "pairscore/io/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pairscore {

char* ByteBuffer::append_space(std::size_t extra, std::uint64_t cap) {
  const std::size_t needed = bytes_.size() + extra;
  if (needed > bytes_.capacity()) {
    const std::uint64_t doubled = std::min<std::uint64_t>(2 * static_cast<std::uint64_t>(bytes_.size()), cap);
    const std::size_t room = std::max<std::size_t>(needed, static_cast<std::size_t>(doubled));
    if (budget_ && room > budget_->free_bytes()) {
      const std::uint64_t charge = room - budget_->free_bytes();
      if (charge > charged_) {
        if (!budget_->try_take(charge - charged_)) throw OverBudget();
        charged_ = charge;
      }
    }
    bytes_.reserve(room);
  }
  return bytes_.data() + bytes_.size();
}

namespace {

// Closes the file however the read ends.
struct Descriptor {
  int fd;
  ~Descriptor() { ::close(fd); }
};

}  // namespace

FileRead read_file_into(const std::string& path, ByteBuffer& buffer, std::uint64_t max_bytes) {
  buffer.clear();
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return {FileRead::CannotOpen, errno};
  // One byte past the limit tells a file at the limit from a larger one.
  const std::uint64_t cap = max_bytes == NoByteLimit ? NoByteLimit : max_bytes + 1;
  struct stat info {};
  std::size_t chunk = 1 << 16;
  if (::fstat(file.fd, &info) == 0 && S_ISREG(info.st_mode)) {
    if (static_cast<std::uint64_t>(info.st_size) > max_bytes) return {FileRead::TooLarge, 0};
    // One more byte than the size, so that the end of the file is seen in one read.
    chunk = static_cast<std::size_t>(info.st_size) + 1;
  }
  for (;;) {
    const std::uint64_t left = cap - buffer.size();
    if (left == 0) {
      buffer.clear();
      return {FileRead::TooLarge, 0};
    }
    chunk = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, left));
    char* space = buffer.append_space(chunk, cap);
    const ssize_t got = ::read(file.fd, space, chunk);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      buffer.clear();
      return {FileRead::ReadError, error};
    }
    buffer.commit(static_cast<std::size_t>(got));
    // The read that finds the end goes into the room left, if any: growing
    // the buffer for it would take fresh pages for nothing.
    chunk = buffer.spare() > 0 ? buffer.spare() : std::size_t{1} << 16;
  }
  return {};
}

std::optional<std::string> read_file_bytes(const std::string& path) {
  ByteBuffer buffer;
  if (!read_file_into(path, buffer).ok()) return std::nullopt;
  return std::string(buffer.view());
}

}  // namespace pairscore
