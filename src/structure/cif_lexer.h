#pragma once
// The tokens of CIF text, read straight from the bytes for the mmCIF fast
// path. (Internal to the library.)
//
// It follows the grammar of gemmi's CIF parser token for token, so that a
// text it reads without an error means what gemmi reads in it; anything it
// does not handle (save frames, global_, stop_, bytes outside printable
// ASCII where a token stands, tokens not parted by white space) is an Error,
// and the caller hands the text to gemmi.
#include <cstddef>
#include <string_view>

namespace pairscore {

enum class CifToken {
  Tag,        // _category.item
  Value,      // unquoted, 'quoted', "quoted" or a ;text field;
  Loop,       // loop_
  DataBlock,  // data_NAME
  End,        // the end of the text
  Error,      // anything else
};

class CifLexer {
 public:
  explicit CifLexer(std::string_view text, std::size_t position = 0) : text_(text), position_(position) {}

  // Reads the next token; raw() is its text (a value with its quotes).
  CifToken next();
  std::string_view raw() const { return raw_; }
  // Where the next token is looked for.
  std::size_t position() const { return position_; }

 private:
  CifToken quoted(std::size_t start);
  CifToken text_field(std::size_t start);
  // A token of printable characters from `start`: it must end at white space
  // (or also at the end of the text, when `may_end_text`).
  bool word(std::size_t start, bool may_end_text);

  std::string_view text_;
  std::size_t position_;
  std::string_view raw_;
};

// CIF's white space: space, tab, line feed and carriage return (not form
// feed or vertical tab).
inline bool cif_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// The printable ASCII characters '!' to '~', of which unquoted values, tags
// and block names are made.
inline bool cif_printable(char c) { return c >= '!' && c <= '~'; }

// The value that starts at `start` of `text` (its raw text, with its quotes).
std::string_view cif_value_at(std::string_view text, std::size_t start);

// What a value stands for, as gemmi's as_string reads it: "" for the missing
// values ? and ., a quoted value without its quotes, a text field without
// its semicolons and the line end before the last.
std::string_view cif_unquoted(std::string_view raw);

// ASCII letters compared without their case, as CIF compares tags: equal,
// and in order.
bool cif_same_tag(std::string_view a, std::string_view b);
bool cif_tag_less(std::string_view a, std::string_view b);

}  // namespace pairscore
