#pragma once
#include <cstddef>
#include <string_view>

namespace pairscore {

// True for the bytes the C library's isspace accepts in the "C" locale.
// (\t \n \v \f \r are the five bytes from 9 on.)
inline bool is_space(char c) {
  return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

// The text without the white space (is_space) at either end.
inline std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// Reads one number from [p, end) by the rules of strtod: leading white space is
// skipped and the longest valid prefix is taken. Returns the position after the
// number, or nullptr when no number begins there. The result is the very double
// strtod gives; plain decimals take a fast path, everything else goes to strtod.
const char* parse_double(const char* p, const char* end, double& value);

// The whole of `text` as one number (by parse_double, leading white space
// allowed); false when it is empty or holds anything after the number.
inline bool parse_whole_double(std::string_view text, double& value) {
  const char* end = text.data() + text.size();
  return !text.empty() && parse_double(text.data(), end, value) == end;
}

// The same for a number that fills the eight bytes at p exactly, as a PDB
// coordinate field does: leading spaces, an optional sign, digits, a point and
// digits, and then a byte that cannot continue the number. Returns p + 8, or
// nullptr when the field has any other shape (read it with parse_double then).
// Fields parsed this way do not depend on each other, unlike numbers read one
// after another.
const char* parse_fixed_decimal(const char* p, const char* end, double& value);

// The eight bytes at p (all readable) as leading spaces, an optional sign,
// digits, a point and digits, with nothing after them; false for any other
// shape. The value is the one strtod gives for the field.
bool parse_decimal_field(const char* p, double& value);

// The three fields of eight bytes at p (all 24 readable) by parse_decimal_field,
// the same values, with the usual shape of a coordinate field (at most four
// digits, an optional minus sign and blanks before the point in its fifth byte,
// three digits after it) read without a call for each; false, with `values`
// unchanged, when any field is of no shape parse_decimal_field reads.
bool parse_three_decimal_fields(const char* p, double values[3]);

// Reads numbers from [p, end) one after another by the rules of parse_double
// until one cannot be read; stores the first `capacity` of them in `out`, one
// every `stride` doubles, and returns how many were read, counting at most
// capacity + 1. Whole numbers, the common case in count rows, are read without
// the general parser, eight at a time with the processor's vector
// instructions where it has them (AVX-512 with VBMI2): the same values.
int parse_number_row(const char* p, const char* end, double* out, int capacity, std::ptrdiff_t stride = 1);

// The same, and whether every number was read as a run of at most 15 digits
// (so none is negative, "-0", a fraction, infinite or NaN, and none is above 10^15).
struct NumberRow {
  int count = 0;
  bool whole_numbers = true;
};
NumberRow read_number_row(const char* p, const char* end, double* out, int capacity, std::ptrdiff_t stride = 1);

// Reads one decimal integer as scanf's %d would (white space, optional sign,
// digits). Returns the position after it, or nullptr when there is none or the
// value does not fit a 32-bit int.
const char* parse_int(const char* p, const char* end, int& value);

// Reads one white-space delimited word as scanf's %s would; nullptr when only
// white space is left.
const char* parse_word(const char* p, const char* end, std::string_view& word);

}  // namespace pairscore
