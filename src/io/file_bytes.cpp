#include "pairscore/io/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pairscore {

char* ByteBuffer::append_space(std::size_t extra) {
  const std::size_t needed = bytes_.size() + extra;
  if (needed > bytes_.capacity()) bytes_.reserve(std::max(needed, 2 * bytes_.size()));
  return bytes_.data() + bytes_.size();
}

bool read_file_into(const std::string& path, ByteBuffer& buffer) {
  buffer.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  std::size_t chunk = 1 << 16;
  // One more byte than the size, so that the end of the file is seen in one read.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) chunk = static_cast<std::size_t>(info.st_size) + 1;
  for (;;) {
    char* space = buffer.append_space(chunk);
    ssize_t got = ::read(fd, space, chunk);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      buffer.clear();
      return false;
    }
    buffer.commit(static_cast<std::size_t>(got));
    // The read that finds the end goes into the room left, if any: growing
    // the buffer for it would copy the whole file into fresh pages.
    chunk = buffer.spare() > 0 ? buffer.spare() : std::size_t{1} << 16;
  }
  ::close(fd);
  return true;
}

std::optional<std::string> read_file_bytes(const std::string& path) {
  ByteBuffer buffer;
  if (!read_file_into(path, buffer)) return std::nullopt;
  return std::string(buffer.view());
}

}  // namespace pairscore
