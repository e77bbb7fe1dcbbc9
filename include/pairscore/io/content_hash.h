#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pairscore {

// A 64-bit hash of a file's bytes, the same on every processor: four lanes
// of 8-byte words multiplied and rotated, then mixed. Several gigabytes a
// second, so that checking that a few megabytes are what they were costs a
// fraction of reading them.
std::uint64_t content_hash(std::string_view bytes);

// The same hash of bytes given piece by piece: digest() is content_hash of
// all the pieces one after another, wherever they are cut.
class ContentHasher {
 public:
  ContentHasher();
  void update(std::string_view bytes);
  std::uint64_t digest() const;
  std::uint64_t size() const { return size_; }

 private:
  std::uint64_t lanes_[4];
  std::uint64_t size_ = 0;
  unsigned char pending_[32];  // the bytes of a stripe begun, fewer than 32
  std::size_t pending_size_ = 0;
};

// The size and hash of the file at `path`, read in pieces through a small
// buffer; nothing when it cannot be read.
std::optional<std::pair<std::uint64_t, std::uint64_t>> file_content_hash(const std::string& path);

}  // namespace pairscore
