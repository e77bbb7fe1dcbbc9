#pragma once
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "pairscore/io/page_array.h"

namespace pairscore {

// No limit on the bytes of a file.
constexpr std::uint64_t NoByteLimit = std::numeric_limits<std::uint64_t>::max();

// The bytes of one file, in a buffer that is reused from file to file.
class ByteBuffer {
 public:
  std::string_view view() const { return {bytes_.data(), bytes_.size()}; }
  std::size_t size() const { return bytes_.size(); }
  void clear() { bytes_.set_size(0); }
  // Gives the pages back (after a file that needed far more than the next ones will).
  void release() { bytes_ = PageArray<char>(); }
  // Room for `extra` more bytes after the current ones; the buffer doubles as
  // it grows, but never beyond room for `cap` bytes in all (when more is
  // needed, exactly that).
  char* append_space(std::size_t extra, std::uint64_t cap = NoByteLimit);
  // Room left after the current bytes without growing.
  std::size_t spare() const { return bytes_.capacity() - bytes_.size(); }
  void commit(std::size_t added) { bytes_.set_size(bytes_.size() + added); }

 private:
  PageArray<char> bytes_;
};

// What became of reading a file.
struct FileRead {
  enum Status {
    Ok,
    CannotOpen,  // open() failed: no such file, no permission
    ReadError,   // opened, but read() failed: a directory, an I/O error
    TooLarge,    // more bytes than the limit
  };
  Status status = Ok;
  int os_error = 0;  // the system's error number, for CannotOpen and ReadError
  bool ok() const { return status == Ok; }
};

// Reads the whole file into `buffer`, front to back in one pass; at most
// `max_bytes` bytes (a larger regular file is not read at all, and any other
// file is read no further than one byte past the limit). Throws
// std::bad_alloc when there is no memory for the bytes.
FileRead read_file_into(const std::string& path, ByteBuffer& buffer, std::uint64_t max_bytes = NoByteLimit);

// The whole file in a string of its own; nothing when it cannot be read.
std::optional<std::string> read_file_bytes(const std::string& path);

// The CRC-32 of bytes (as gzip and zlib compute it), to tell one file from another.
std::uint32_t crc32_of(std::string_view bytes);

}  // namespace pairscore
