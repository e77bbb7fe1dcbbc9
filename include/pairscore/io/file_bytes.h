#pragma once
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "pairscore/io/byte_budget.h"
#include "pairscore/io/page_array.h"

namespace pairscore {

// No limit on the bytes of a file.
constexpr std::uint64_t NoByteLimit = std::numeric_limits<std::uint64_t>::max();

// The bytes of one file, in a buffer that is reused from file to file.
class ByteBuffer {
 public:
  // Room beyond this is given back by shrink(): coordinate files are mostly far smaller.
  static constexpr std::size_t FreeBytes = std::size_t{16} << 20;

  ByteBuffer() = default;
  // A copy holds the bytes and takes nothing of a budget.
  ByteBuffer(const ByteBuffer& other) : bytes_(other.bytes_) {}
  ByteBuffer& operator=(const ByteBuffer& other) {
    if (this != &other) *this = ByteBuffer(other);
    return *this;
  }
  ByteBuffer(ByteBuffer&& other) noexcept
      : bytes_(std::move(other.bytes_)), budget_(other.budget_), charged_(std::exchange(other.charged_, 0)) {}
  ByteBuffer& operator=(ByteBuffer&& other) noexcept {
    release();
    bytes_ = std::move(other.bytes_);
    budget_ = other.budget_;
    charged_ = std::exchange(other.charged_, 0);
    return *this;
  }
  ~ByteBuffer() { give_back_charge(); }

  // Growth beyond the budget's free_bytes() takes from `budget` (none: no
  // limit but the cap), and throws OverBudget when it cannot.
  void charge_to(ByteBudget* budget) {
    if (budget != budget_) {
      give_back_charge();
      budget_ = budget;
    }
  }
  // The pages beyond FreeBytes given back (and what they took of the budget).
  void shrink() {
    if (bytes_.capacity() > FreeBytes || charged_) release();
  }

  std::string_view view() const { return {bytes_.data(), bytes_.size()}; }
  std::size_t size() const { return bytes_.size(); }
  void clear() { bytes_.set_size(0); }
  // Gives the pages back (after a file that needed far more than the next ones will).
  void release() {
    bytes_ = PageArray<char>();
    give_back_charge();
  }
  // Room for `extra` more bytes after the current ones; the buffer doubles as
  // it grows, but never beyond room for `cap` bytes in all (when more is
  // needed, exactly that).
  char* append_space(std::size_t extra, std::uint64_t cap = NoByteLimit);
  // Room left after the current bytes without growing.
  std::size_t spare() const { return bytes_.capacity() - bytes_.size(); }
  void commit(std::size_t added) { bytes_.set_size(bytes_.size() + added); }

 private:
  void give_back_charge() {
    if (budget_ && charged_) budget_->give(charged_);
    charged_ = 0;
  }

  PageArray<char> bytes_;
  ByteBudget* budget_ = nullptr;
  std::uint64_t charged_ = 0;  // what the pages beyond the free bytes have taken of the budget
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
