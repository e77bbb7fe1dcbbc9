#include "pairscore/io/line_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pairscore {
namespace {

using namespace std::string_literals;

std::vector<std::string> pieces(const std::string& data, std::size_t buffer_size) {
  LinePieces lines(data);
  std::vector<std::string> out;
  std::string_view text;
  while (lines.next(buffer_size, text)) out.emplace_back(text);
  return out;
}

TEST(LinePieces, SplitsLongLinesAndKeepsNewlines) {
  EXPECT_EQ(pieces("ab\ncd", 120), (std::vector<std::string>{"ab\n", "cd"}));
  EXPECT_EQ(pieces("abcdefg\n", 4), (std::vector<std::string>{"abc", "def", "g\n"}));
  // A line of exactly buffer_size - 1 characters leaves its newline as a piece of its own.
  EXPECT_EQ(pieces("abc\n", 4), (std::vector<std::string>{"abc", "\n"}));
  EXPECT_TRUE(pieces("", 120).empty());
}

TEST(LinePieces, NulEndsTheTextButNotThePiece) {
  std::string data = "ab\0cd\nef"s;
  EXPECT_EQ(pieces(data, 120), (std::vector<std::string>{"ab", "ef"}));
  // The bytes after the NUL still fill the piece: "x\0yz" is one 4-byte piece.
  EXPECT_EQ(pieces("x\0yzw\n"s, 5), (std::vector<std::string>{"x", "w\n"}));
}

}  // namespace
}  // namespace pairscore
