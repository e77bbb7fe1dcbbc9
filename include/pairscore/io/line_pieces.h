#pragma once
#include <cstring>
#include <string_view>

namespace pairscore {

// The position of the first newline or NUL among the n bytes at p, or n: with
// the processor's vector instructions, 32 or 16 bytes at a time.
std::size_t find_newline_or_nul(const char* p, std::size_t n);

// Reads a text buffer the way a fixed line buffer of `buffer_size` bytes does:
// each piece holds at most buffer_size - 1 bytes and ends after a newline, which
// stays part of it, so a longer physical line comes in several pieces. The text
// of a piece ends at its first NUL byte, as a C string would; the bytes after
// the NUL still count toward the piece's length.
class LinePieces {
 public:
  explicit LinePieces(std::string_view data) : pos_(data.data()), end_(data.data() + data.size()) {}

  // False at the end of the data: the read brought no new text.
  bool next(std::size_t buffer_size, std::string_view& text) {
    if (pos_ == end_) return false;
    std::size_t limit = buffer_size - 1;
    std::size_t left = static_cast<std::size_t>(end_ - pos_);
    if (left < limit) limit = left;
    // One look for the first newline or NUL; a NUL, which is rare, cuts the
    // text but not the piece, which still goes on to its newline.
    const std::size_t stop = find_newline_or_nul(pos_, limit);
    std::size_t length = stop < limit ? stop + 1 : limit;
    if (stop < limit && pos_[stop] == '\0') {
      const char* newline = static_cast<const char*>(std::memchr(pos_ + stop, '\n', limit - stop));
      length = newline ? static_cast<std::size_t>(newline - pos_) + 1 : limit;
      text = std::string_view(pos_, stop);
    } else {
      text = std::string_view(pos_, length);
    }
    pos_ += length;
    return true;
  }

  // How many bytes have been read.
  std::size_t offset(std::string_view data) const { return static_cast<std::size_t>(pos_ - data.data()); }

  // Whether every byte has been read.
  bool at_end() const { return pos_ == end_; }

 private:
  const char* pos_;
  const char* end_;
};

constexpr std::size_t LineBufferSize = 120;
constexpr std::size_t RowBufferSize = 6000;

}  // namespace pairscore
