#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pairscore/io/page_array.h"

namespace pairscore {

// The bytes of one file, in a buffer that is reused from file to file.
class ByteBuffer {
 public:
  std::string_view view() const { return {bytes_.data(), bytes_.size()}; }
  void clear() { bytes_.set_size(0); }
  // Room for `extra` more bytes after the current ones.
  char* append_space(std::size_t extra);
  // Room left after the current bytes without growing.
  std::size_t spare() const { return bytes_.capacity() - bytes_.size(); }
  void commit(std::size_t added) { bytes_.set_size(bytes_.size() + added); }

 private:
  PageArray<char> bytes_;
};

// Reads the whole file into `buffer`; false when it cannot be opened or read
// (a directory, a read error). Files are read once, front to back.
bool read_file_into(const std::string& path, ByteBuffer& buffer);

// The same into a string of its own.
std::optional<std::string> read_file_bytes(const std::string& path);

// The CRC-32 of bytes (as gzip and zlib compute it), to tell one file from another.
std::uint32_t crc32_of(std::string_view bytes);

}  // namespace pairscore
