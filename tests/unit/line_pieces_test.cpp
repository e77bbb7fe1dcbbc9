#include "pairscore/io/line_pieces.h"

#include <gtest/gtest.h>

#include <random>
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

// The pieces as a fixed line buffer reads them, byte by byte: the definition
// the vector search must match wherever the newlines and NULs fall.
std::vector<std::string> pieces_bytewise(const std::string& data, std::size_t buffer_size) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < data.size();) {
    std::size_t length = 0;
    while (at + length < data.size() && length < buffer_size - 1)
      if (data[at + length++] == '\n') break;
    const std::string piece = data.substr(at, length);
    out.push_back(piece.substr(0, piece.find('\0')));
    at += length;
  }
  return out;
}

TEST(LinePieces, MatchTheBytewiseReadingOnLongRandomText) {
  std::mt19937_64 random(3);
  for (int round = 0; round < 2000; ++round) {
    std::string data(random() % 400, 'a');
    for (char& ch : data) {
      const auto pick = random() % 100;
      ch = pick < 2 ? '\0' : pick < 4 ? '\n' : static_cast<char>('a' + pick % 26);
    }
    for (std::size_t buffer_size : {5, 17, 33, 81, 120})
      ASSERT_EQ(pieces(data, buffer_size), pieces_bytewise(data, buffer_size)) << round << " " << buffer_size;
  }
}

}  // namespace
}  // namespace pairscore
