#include "cif_lexer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace pairscore {

namespace {

// The printable characters that cannot begin anything but an unquoted value
// (not a quote, a semicolon, _, $, # or the first letter of a reserved word).
constexpr std::array<bool, 256> plain_starts() {
  std::array<bool, 256> plain{};
  for (int c = '!'; c <= '~'; ++c) plain[static_cast<std::size_t>(c)] = true;
  for (unsigned char c : {'\'', '"', ';', '_', '$', '#', 'd', 'D', 'l', 'L', 'g', 'G', 's', 'S'}) plain[c] = false;
  return plain;
}
constexpr std::array<bool, 256> PlainStart = plain_starts();

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `text` begins with the reserved word `word` (written in lower case), in any case.
bool starts_with_word(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (lower(text[k]) != word[k]) return false;
  return true;
}

// Where the run of printable characters from `start` ends: eight bytes at a
// time, the first byte below '!' or above '~' found by the carries of two
// byte-wise sums.
std::size_t printable_end(std::string_view text, std::size_t start) {
  constexpr std::uint64_t Ones = 0x0101010101010101, Highs = 0x8080808080808080;
  std::size_t at = start;
  while (at + 8 <= text.size()) {
    std::uint64_t bytes;
    std::memcpy(&bytes, text.data() + at, 8);
    if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
    // A byte below 0x21 borrows in the first sum, one of 0x7f or above sets its
    // high bit in itself or in the second; a borrow or carry only reaches the
    // bytes after the first such byte.
    const std::uint64_t outside = (((bytes - 0x21 * Ones) & ~bytes) | bytes | (bytes + Ones)) & Highs;
    if (outside) return at + static_cast<std::size_t>(std::countr_zero(outside)) / 8;
    at += 8;
  }
  while (at < text.size() && cif_printable(text[at])) ++at;
  return at;
}

}  // namespace

bool cif_same_tag(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (lower(a[k]) != lower(b[k])) return false;
  return true;
}

bool cif_tag_less(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return lower(x) < lower(y); });
}

std::string_view cif_unquoted(std::string_view raw) {
  if (raw.empty() || (raw.size() == 1 && (raw[0] == '?' || raw[0] == '.'))) return {};
  if (raw[0] == '\'' || raw[0] == '"') return raw.substr(1, raw.size() - 2);
  if (raw[0] == ';' && raw.size() > 2 && raw[raw.size() - 2] == '\n') {
    const bool crlf = raw[raw.size() - 3] == '\r';
    return raw.substr(1, raw.size() - (crlf ? 4 : 3));
  }
  return raw;
}

bool CifLexer::word(std::size_t start, bool may_end_text) {
  const std::size_t end = printable_end(text_, start);
  raw_ = text_.substr(start, end - start);
  position_ = end;
  if (end == start) return false;
  return end == text_.size() ? may_end_text : cif_blank(text_[end]);
}

// A quote closes a quoted value where white space, a comment or the end of
// the text follows it; the value may not span lines.
CifToken CifLexer::quoted(std::size_t start) {
  const char quote = text_[start];
  for (std::size_t k = start + 1; k < text_.size(); ++k) {
    const char c = text_[k];
    if (c == '\n') return CifToken::Error;
    if (c == quote && (k + 1 == text_.size() || cif_blank(text_[k + 1]) || text_[k + 1] == '#')) {
      raw_ = text_.substr(start, k + 1 - start);
      position_ = k + 1;
      return CifToken::Value;
    }
  }
  return CifToken::Error;
}

// A text field runs from a semicolon at the start of a line to the next
// semicolon at the start of a line.
CifToken CifLexer::text_field(std::size_t start) {
  const std::size_t close = text_.find("\n;", start + 1);
  if (close == std::string_view::npos) return CifToken::Error;
  const std::size_t end = close + 2;
  if (end < text_.size() && !cif_blank(text_[end]) && text_[end] != '#') return CifToken::Error;
  raw_ = text_.substr(start, end - start);
  position_ = end;
  return CifToken::Value;
}

CifToken CifLexer::next() {
  // White space and comments.
  const std::size_t size = text_.size();
  std::size_t at = position_;
  for (;;) {
    while (at < size && cif_blank(text_[at])) ++at;
    if (at == size || text_[at] != '#') break;
    const void* line_end = std::memchr(text_.data() + at, '\n', size - at);
    at = line_end ? static_cast<std::size_t>(static_cast<const char*>(line_end) - text_.data()) + 1 : size;
  }
  raw_ = {};
  position_ = at;
  if (at == size) return CifToken::End;
  const char first = text_[at];
  // The common case: an unquoted value that cannot be a reserved word.
  if (PlainStart[static_cast<unsigned char>(first)]) return word(at, true) ? CifToken::Value : CifToken::Error;
  switch (first) {
    case '\'':
    case '"':
      return quoted(at);
    case ';':
      if (at == 0 || text_[at - 1] == '\n') return text_field(at);
      break;
    case '_':
      // A tag is followed by white space, whether a value or another tag comes next.
      return word(at, false) && raw_.size() > 1 ? CifToken::Tag : CifToken::Error;
    case '$':
      return CifToken::Error;
    default:
      break;
  }
  if (!word(at, true)) return CifToken::Error;
  // The reserved words all begin with one of these letters and have an underscore at 4 or 6.
  const char letter = lower(first);
  if (raw_.size() >= 5 && (letter == 'd' || letter == 'l' || letter == 'g' || letter == 's') &&
      (raw_[4] == '_' || (raw_.size() >= 7 && raw_[6] == '_'))) {
    if (starts_with_word(raw_, "data_")) return CifToken::DataBlock;
    if (starts_with_word(raw_, "loop_"))
      return raw_.size() == 5 && position_ < text_.size() ? CifToken::Loop : CifToken::Error;
    // save frames, global_ and stop_ are left to gemmi.
    if (starts_with_word(raw_, "save_") || starts_with_word(raw_, "global_") || starts_with_word(raw_, "stop_"))
      return CifToken::Error;
  }
  return CifToken::Value;
}

std::string_view cif_value_at(std::string_view text, std::size_t start) {
  const char first = text[start];
  if (first == '\'' || first == '"' || first == ';') {
    CifLexer lexer(text, start);
    lexer.next();
    return lexer.raw();
  }
  return text.substr(start, printable_end(text, start) - start);
}

}  // namespace pairscore
