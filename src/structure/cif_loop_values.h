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
#include "io/processor.h"

#if PAIRSCORE_SSE2
#include <emmintrin.h>
#endif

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

// One byte at a time: the masks' definition, and the code where there is no SSE2.
inline CifBlockMasks cif_block_masks_bytewise(const char* bytes) {
  CifBlockMasks masks;
  for (int k = 0; k < 64; ++k) {
    const char c = bytes[k];
    const std::uint64_t bit = std::uint64_t{1} << k;
    if (cif_blank(c)) masks.blank |= bit;
    else if (c == '\'' || c == '"') masks.quote |= bit;
    else if (c == ';' || c == '$' || c == '#') masks.special_start |= bit;
    else if (c == '_' || !cif_printable(c)) masks.other |= bit;
    if (c == '#') masks.hash |= bit;
  }
  return masks;
}

// The masks of the 64 bytes at `bytes` (bit k for byte k).
inline CifBlockMasks cif_block_masks(const char* bytes) {
#if PAIRSCORE_SSE2
  CifBlockMasks masks;
  for (int part = 0; part < 4; ++part) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    auto is = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    const __m128i blank = _mm_or_si128(_mm_or_si128(is(' '), is('\t')), _mm_or_si128(is('\n'), is('\r')));
    const __m128i quote = _mm_or_si128(is('\''), is('"'));
    const __m128i hash = is('#');
    const __m128i special = _mm_or_si128(_mm_or_si128(is(';'), is('$')), hash);
    // Below ' ' as signed bytes: the control characters and every byte from 0x80.
    const __m128i outside = _mm_andnot_si128(blank, _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(' ')), is('\x7f')));
    const __m128i other = _mm_or_si128(outside, is('_'));
    const int shift = 16 * part;
    masks.blank |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(blank))) << shift;
    masks.quote |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(quote))) << shift;
    masks.special_start |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(special))) << shift;
    masks.hash |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hash))) << shift;
    masks.other |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(other))) << shift;
  }
  return masks;
#else
  return cif_block_masks_bytewise(bytes);
#endif
}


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
