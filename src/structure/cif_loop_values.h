#pragma once
// The values of a CIF loop found 64 bytes at a time. (Internal to the library.)
//
// A value's start is a byte that is not white space after one that is; in a
// block of 64 bytes without a semicolon, $ or # at a value's start and
// without an underscore (which every tag and reserved word has) or a byte
// outside printable ASCII, every such start begins a value, all found at
// once from the block's white-space mask: an unquoted value, or a quoted one
// written without white space or # inside ('' or "O5'"), which ends where
// its run of printable characters ends, in the quote it began with. Other
// blocks are read token by token by the lexer, which gives the same values
// one at a time.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cif_lexer.h"

namespace pairscore {

struct CifBlockMasks {
  std::uint64_t blank = 0;          // space, tab, line feed, carriage return
  std::uint64_t quote = 0;          // ' "
  std::uint64_t special_start = 0;  // ; $ #
  std::uint64_t hash = 0;           // #
  std::uint64_t other = 0;          // _ and bytes outside printable ASCII but white space
};

// Whether every value of a block that starts with a quote at `quoted`
// (bits of the block at `bytes`) is quoted without white space or # inside
// and ends in the block.
inline bool simply_quoted(const char* bytes, const CifBlockMasks& masks, std::uint64_t quoted) {
  for (; quoted != 0; quoted &= quoted - 1) {
    const int start = std::countr_zero(quoted);
    const std::uint64_t after = masks.blank >> start;
    if (after == 0) return false;  // it may go on past the block
    const int length = std::countr_zero(after);
    if (length < 2 || bytes[start + length - 1] != bytes[start]) return false;
    if ((masks.hash >> start) & ((std::uint64_t{1} << length) - 1)) return false;
  }
  return true;
}

// The masks of the 64 bytes at `bytes` (bit k for byte k).
CifBlockMasks cif_block_masks(const char* bytes);

// The value that starts at `start` (its raw text, with its quotes).
std::string_view cif_value_at(std::string_view text, std::size_t start);

// Reads the values of a loop, the first of which starts at `first`, calling
// on_value(start, length) for each in order (length 0 where the end of an
// unquoted value is not yet known: it ends at the first white space); returns the token after the last value
// (a tag, loop_, the end, or an Error for what the lexer does not read),
// with `lexer` placed after it.
template <typename OnValue>
CifToken read_loop_values(std::string_view text, std::size_t first, CifLexer& lexer, OnValue&& on_value) {
  constexpr std::size_t Block = 64;
  constexpr std::size_t None = static_cast<std::size_t>(-1);
  std::size_t at = first;
  // A value that runs to the end of the last block read by masks, reported once
  // its end is known to be plain too.
  std::size_t held = None;
  auto by_lexer = [&](std::size_t from, std::size_t until) {
    lexer = CifLexer(text, from);
    for (;;) {
      const CifToken token = lexer.next();
      if (token != CifToken::Value) return token;
      on_value(static_cast<std::size_t>(lexer.raw().data() - text.data()), lexer.raw().size());
      if (lexer.position() >= until) return CifToken::Value;
    }
  };
  while (at + Block <= text.size()) {
    const CifBlockMasks masks = cif_block_masks(text.data() + at);
    // `at` follows white space or the end of a value, unless a value is held.
    const std::uint64_t starts = ~masks.blank & ((masks.blank << 1) | (held == None ? 1 : 0));
    if ((starts & masks.special_start) != 0 || masks.other != 0 ||
        ((starts & masks.quote) != 0 && !simply_quoted(text.data() + at, masks, starts & masks.quote))) {
      const std::size_t from = held == None ? at : held;
      held = None;
      const CifToken token = by_lexer(from, at + Block);
      if (token != CifToken::Value) return token;
      at = lexer.position();
      continue;
    }
    if (held != None) {
      if (masks.blank == 0) {  // the held value fills this block too
        at += Block;
        continue;
      }
      on_value(held, std::size_t{0});
      held = None;
    }
    std::uint64_t reported = starts;
    if ((masks.blank >> 63) == 0 && starts != 0) {
      const int last = 63 - std::countl_zero(starts);
      held = at + static_cast<std::size_t>(last);
      reported &= ~(std::uint64_t{1} << last);
    }
    for (; reported != 0; reported &= reported - 1) {
      const int start = std::countr_zero(reported);
      // Every value reported here ends at a blank within the block.
      on_value(at + static_cast<std::size_t>(start), static_cast<std::size_t>(std::countr_zero(masks.blank >> start)));
    }
    at += Block;
  }
  for (;;) {
    const CifToken token = by_lexer(held == None ? at : held, text.size());
    if (token != CifToken::Value) return token;
    held = None;
    at = lexer.position();
  }
}

}  // namespace pairscore
