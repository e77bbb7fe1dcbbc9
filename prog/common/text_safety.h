#pragma once
// Names from outside (file names, chain identifiers) as the files the tools
// write can hold them: never as lines, commands or markup of their own.
#include <cstdint>
#include <string>
#include <string_view>

namespace pairscore {

// The code points of UTF-8 text, one call of `each(code_point, byte)` per
// character: `byte` is -1 for a character decoded, and the byte itself for a
// byte that begins no valid sequence (an overlong form, a surrogate, a code
// point above U+10FFFF, a stray continuation byte), code_point then 0.
template <typename Each>
void for_each_character(std::string_view text, Each&& each) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char lead = *p;
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool valid = length > 0 && end - p >= length;
    for (int k = 1; valid && k < length; ++k) {
      valid = (p[k] & 0xC0) == 0x80;
      code = (code << 6) | (p[k] & 0x3F);
    }
    static constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && code >= Least[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    if (valid) {
      each(code, -1);
      p += length;
    } else {
      each(char32_t{0}, static_cast<int>(*p));
      ++p;
    }
  }
}

// Whether a code point is one XML 1.0 can hold that is not a non-character
// (U+FFFE, U+FFFF, U+FDD0 to U+FDEF and their kin in every plane).
inline bool is_text_character(char32_t c) {
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
  if (c == 0x7F) return false;
  if (c >= 0xFDD0 && c <= 0xFDEF) return false;
  return (c & 0xFFFE) != 0xFFFE;
}

// A file name made from an input's name, with every control character
// (below U+0020, and DEL) and every byte of no valid UTF-8 sequence written
// as '_', so that no output name holds a line break or an escape sequence,
// and every one can be named in the UTF-8 of a script.
inline std::string safe_file_name(const std::string& name) {
  std::string out;
  std::size_t at = 0;
  for_each_character(name, [&](char32_t c, int byte) {
    const std::size_t length = byte >= 0 ? 1 : c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (byte >= 0 || c < 0x20 || c == 0x7F)
      out += '_';
    else
      out.append(name, at, length);
    at += length;
  });
  return out;
}

}  // namespace pairscore
