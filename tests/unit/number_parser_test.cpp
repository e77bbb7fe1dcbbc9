#include "pairscore/io/number_parser.h"

#include "io/number_row.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace pairscore {
namespace {

// The parser must give exactly what strtod gives, bit for bit, and stop where it stops.
void expect_same_as_strtod(const std::string& text) {
  char* stop = nullptr;
  double expected = std::strtod(text.c_str(), &stop);
  double value = -12345.0;
  const char* end = parse_double(text.data(), text.data() + text.size(), value);
  if (stop == text.c_str()) {
    EXPECT_EQ(end, nullptr) << text;
    return;
  }
  ASSERT_NE(end, nullptr) << text;
  EXPECT_EQ(end - text.data(), stop - text.c_str()) << text;
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(value)) << text;
  } else {
    EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text << " " << value << " " << expected;
  }
}

TEST(ParseDouble, MatchesStrtodOnTrickyShapes) {
  for (const char* text :
       {"0", "-0", "+0", "-0.000", "12.345", "  -7.5", "\t\v\f\r\n3", "1.", ".5", "-.5", ".", "-", "+", "",
        "1e5", "1E-3", "1e", "1e+", "2.5e3x", "0x1p3", "0x", "0X1A", "inf", "-inf", "INFINITY", "nan",
        "nan(123)", "-nan", "1.5.5", "12-3", "38.123-12.5", "9007199254740993", "9007199254740992",
        "123456789012345678901234567890", "0.1234567890123456789012", "0.00000000000000000000001",
        "1e308", "-1e308", "1e309", "4.9e-324", "1e-400", "00000000000000000000000001.25", "abc",
        "12abc", "1,5", "+-1", "999999999999999999", "18446744073709551616", "3.0000000000000004"})
    expect_same_as_strtod(text);
}

TEST(ParseDouble, MatchesStrtodOnRandomDecimals) {
  std::mt19937_64 random(7);
  for (int n = 0; n < 200000; ++n) {
    std::string text;
    if (random() % 4 == 0) text += (random() % 2) ? '-' : '+';
    int int_digits = static_cast<int>(random() % 12);
    int frac_digits = static_cast<int>(random() % 25);
    for (int k = 0; k < int_digits; ++k) text += static_cast<char>('0' + random() % 10);
    if (random() % 5 != 0) text += '.';
    for (int k = 0; k < frac_digits; ++k) text += static_cast<char>('0' + random() % 10);
    if (random() % 20 == 0) {
      text += 'e';
      text += std::to_string(static_cast<int>(random() % 40) - 20);
    }
    expect_same_as_strtod(text);
  }
}

TEST(ParseDouble, StopsAtTheEndOfItsRange) {
  std::string text = "12.5678";
  double value = 0;
  const char* end = parse_double(text.data(), text.data() + 4, value);
  EXPECT_EQ(value, 12.5);
  EXPECT_EQ(end, text.data() + 4);
  // The fallback path is bounded too.
  text = "1e1234";
  end = parse_double(text.data(), text.data() + 3, value);
  EXPECT_EQ(value, 10.0);
}

// A field read whole must be what strtod reads from the field's start, ending
// exactly at its end; any other field is left to parse_double.
void expect_fixed_field_like_strtod(const std::string& text, bool must_accept) {
  double value = -12345.0;
  const char* end = parse_fixed_decimal(text.data(), text.data() + text.size(), value);
  if (end == nullptr) {
    EXPECT_FALSE(must_accept) << '"' << text << '"';
    return;
  }
  char* stop = nullptr;
  const double expected = std::strtod(text.c_str(), &stop);
  ASSERT_EQ(end, text.data() + 8) << '"' << text << '"';
  ASSERT_EQ(stop, text.c_str() + 8) << '"' << text << '"';
  EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << '"' << text << '"';
}

TEST(ParseFixedDecimal, ReadsWholeFieldsExactlyAsStrtod) {
  // Coordinate fields as written by %8.3f and friends: always taken.
  std::mt19937_64 random(11);
  for (const char* format : {"%8.3f", "%8.1f", "%8.0f", "%8.5f", "%+8.2f"}) {
    for (int n = 0; n < 20000; ++n) {
      char field[64];
      const double x = (static_cast<double>(random() % 20000000) - 10000000) / 10000.0;
      std::snprintf(field, sizeof field, format, x / std::pow(10.0, static_cast<double>(random() % 4)));
      if (std::strlen(field) != 8) continue;
      std::string text = field;
      text.append(random() % 2 ? " " : "-1.0");
      expect_fixed_field_like_strtod(text, std::strcmp(format, "%8.0f") != 0);
    }
  }
  // Fields of other shapes: taken only where strtod ends at the field's end.
  for (const char* text : {"   1.234e", "   1.234E5", "   1.2345", "  12.345.", "12345678 ", "    -.5 ", "   - 1.5 ",
                           "  -0.000 ", "+123.456 ", "1234.567 ", "-123.456 ", "\t  1.234 ", "  1.2.34 ", "        1",
                           "   0x1.8 ", "    inf  ", "   1.23\t ", "  1..23  ", "1.234567 ", ".1234567 ", "   1.234",
                           "         ", "        -", "--------x"})
    expect_fixed_field_like_strtod(text, false);
  const char alphabet[] = "   0123456789.-+eExa\t";
  for (int n = 0; n < 300000; ++n) {
    std::string text(9, ' ');
    for (char& ch : text) ch = alphabet[random() % (sizeof alphabet - 1)];
    expect_fixed_field_like_strtod(text, false);
  }
}

// Three coordinate fields at once: the values of parse_decimal_field for each,
// or false with nothing written when any field is not of its shapes; and the
// AVX2 reader of "%8.3f" fields, where the processor has it, takes every field
// of that shape and gives the same bits.
TEST(ParseThreeDecimalFields, AreParseDecimalFieldThreeTimes) {
  std::mt19937_64 random(12);
  const char alphabet[] = "    0123456789.--+\t";
  auto random_field = [&] {
    char field[16];
    switch (random() % 4) {
      case 0: {
        std::string text(8, ' ');
        for (char& ch : text) ch = alphabet[random() % (sizeof alphabet - 1)];
        if (random() % 2) text[4] = '.';
        return text;
      }
      case 1: std::snprintf(field, sizeof field, "%8.1f", (static_cast<double>(random() % 2000000) - 1000000) / 100.0); break;
      default: std::snprintf(field, sizeof field, "%8.3f", (static_cast<double>(random() % 20000000) - 10000000) / 1000.0);
    }
    return std::string(field).substr(0, 8) + std::string(8 - std::min<std::size_t>(8, std::strlen(field)), ' ');
  };
#if PAIRSCORE_X86_KERNELS
  const bool avx2 = __builtin_cpu_supports("avx2");
#else
  const bool avx2 = false;
#endif
  const char* const edges[] = {"  -0.000", "   0.000", "9999.999", "-999.999", " -12.3 5", "  12.3-5", "-  1.234", "   -.123"};
  int fast_taken = 0, point_three = 0;
  for (int n = 0; n < 200000; ++n) {
    std::string text;
    for (int k = 0; k < 3; ++k) text += n < 8 ? std::string(edges[n]) : random_field();
    double expected[3], each = 0;
    bool all = true;
    for (int k = 0; k < 3; ++k) all = all && parse_decimal_field(text.data() + 8 * k, expected[k]);
    double values[3] = {7, 7, 7};
    ASSERT_EQ(parse_three_decimal_fields(text.data(), values), all) << "'" << text << "'";
    for (int k = 0; k < 3; ++k)
      ASSERT_EQ(std::memcmp(&values[k], all ? &expected[k] : &(each = 7), sizeof(double)), 0) << "'" << text << "'";
#if PAIRSCORE_X86_KERNELS
    if (!avx2) continue;
    bool shaped = true;
    for (int k = 0; k < 3; ++k) {
      char printed[16];
      shaped = shaped && all && std::snprintf(printed, sizeof printed, "%8.3f", expected[k]) == 8 &&
               text.compare(8 * k, 8, printed) == 0;
    }
    double fast[3] = {7, 7, 7};
    const bool taken = avx2_point_three_fields(text.data(), fast);
    point_three += shaped;
    fast_taken += taken;
    if (shaped) {
      ASSERT_TRUE(taken) << "'" << text << "'";
    }
    if (!taken) continue;
    ASSERT_TRUE(all) << "'" << text << "'";
    for (int k = 0; k < 3; ++k) ASSERT_EQ(std::memcmp(&fast[k], &expected[k], sizeof(double)), 0) << "'" << text << "'";
#endif
  }
  if (avx2) {
    EXPECT_GT(point_three, 1000);
  }
  EXPECT_GE(fast_taken, point_three);
}

// Runs of digits as long as the 64 bytes read at a time, or longer: one number
// each, read by the general parser.
TEST(ParseNumberRow, RunsOfDigitsLongerThanABlock) {
  for (std::size_t length : {63, 64, 65, 100, 200}) {
    for (const std::string& row : {std::string(length, '7') + " 5", "1 " + std::string(length, '7') + " 5"}) {
      std::vector<double> out(4);
      const int count = parse_number_row(row.data(), row.data() + row.size(), out.data(), 3);
      char* stop = nullptr;
      const double expected = std::strtod(std::string(length, '7').c_str(), &stop);
      ASSERT_EQ(count, row[0] == '1' ? 3 : 2) << length;
      EXPECT_EQ(out[row[0] == '1' ? 1 : 0], expected) << length;
      EXPECT_EQ(out[count - 1], 5.0) << length;
    }
  }
}

// Long rows, read 64 bytes at a time where they hold only whole numbers and
// white space (eight numbers at a time by the vector kernel, or one by one):
// the same values and count as strtod called again and again.
class NumberRowKernels : public ::testing::TestWithParam<bool> {};

TEST_P(NumberRowKernels, LongRowsMatchRepeatedStrtod) {
  const bool vector = GetParam();
  if (vector && !processor().number_kernel) GTEST_SKIP() << "no AVX-512 VBMI2 on this processor or build";
  std::mt19937_64 random(3);
  const char* separators[] = {" ", " ", " ", "  ", "\t", " \r", "\v", "\f"};
  for (int round = 0; round < 3000; ++round) {
    std::string row;
    const int tokens = 1 + static_cast<int>(random() % 400);
    // A third of the rows mostly of one-digit numbers, as a sparse count table is.
    const bool sparse = round % 3 == 0;
    for (int t = 0; t < tokens; ++t) {
      row += separators[random() % 8];
      const int digits = sparse && random() % 50 != 0 ? 1
                         : random() % 10 == 0     ? 1 + static_cast<int>(random() % 20)
                                                  : 1 + static_cast<int>(random() % 9);
      for (int k = 0; k < digits; ++k) row += static_cast<char>('0' + random() % 10);
      if (random() % 600 == 0) row += ".5";
      if (random() % 800 == 0) row += " -3";
      if (random() % 900 == 0) row += " x";
    }
    if (random() % 2) row += '\n';
    // What strtod reads, number after number.
    std::vector<double> expected;
    const char* q = row.c_str();
    for (;;) {
      char* stop = nullptr;
      const double value = std::strtod(q, &stop);
      if (stop == q) break;
      expected.push_back(value);
      q = stop;
    }
    const int capacity = random() % 3 == 0 ? static_cast<int>(random() % (expected.size() + 1)) : 6000;
    // Into consecutive doubles, and one every three (the other two untouched).
    for (const std::ptrdiff_t stride : {1, 3}) {
      std::vector<double> out(static_cast<std::size_t>(capacity * stride) + 1, -1.0);
      const int count =
          read_number_row_using(vector ? KernelSet::Avx512 : KernelSet::Portable, row.data(), row.data() + row.size(),
                                out.data(), capacity, stride)
              .count;
      ASSERT_EQ(count, std::min<int>(static_cast<int>(expected.size()), capacity + 1)) << row;
      for (int k = 0; k < std::min(count, capacity); ++k)
        ASSERT_EQ(std::memcmp(&out[static_cast<std::size_t>(k * stride)], &expected[k], sizeof(double)), 0)
            << "round " << round << " #" << k << " stride " << stride;
      const auto stored = static_cast<std::size_t>(std::min(count, capacity) * stride);
      for (std::size_t k = 0; k < out.size(); ++k) {
        if (k % static_cast<std::size_t>(stride) != 0 || k >= stored) {
          ASSERT_EQ(out[k], -1.0) << "written outside its places, round " << round << " stride " << stride;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, NumberRowKernels, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "vector" : "portable"; });

TEST(ParseInt, TakesWhatPercentDTakesAndRejectsOverflow) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {{" 12", true, 12},          {"-7x", true, -7},        {"+3", true, 3},
               {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
               {"2147483648", false, 0}, {"-2147483649", false, 0}, {"99999999999999999999", false, 0},
               {"x1", false, 0},         {"-", false, 0},          {"", false, 0}};
  for (const Case& c : cases) {
    int value = 0;
    const char* end = parse_int(c.text, c.text + std::strlen(c.text), value);
    EXPECT_EQ(end != nullptr, c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace pairscore

namespace pairscore {
namespace {

TEST(ParseNumberRow, ReadsLikeRepeatedStrtodAndCountsOneBeyondCapacity) {
  struct Case {
    const char* text;
    int capacity;
    int count;
    std::vector<double> values;
  } cases[] = {
      {"1 2 3\n", 3, 3, {1, 2, 3}},
      {"  12\t0  7\r\n", 3, 3, {12, 0, 7}},
      {"1 2 3 4 5 6", 3, 4, {1, 2, 3}},          // more than capacity: counted up to capacity + 1
      {"1 2 word 3", 5, 2, {1, 2}},              // text stops the row
      {"5 -0 2.5 1e3 0x10", 5, 5, {5, -0.0, 2.5, 1000, 16}},
      {"123456789012345678 9", 2, 2, {123456789012345678.0, 9}},  // beyond the whole-number path
      {"12abc 4", 3, 1, {12}},                   // strtod takes 12 and stops
      {"", 3, 0, {}},
      {"7", 0, 1, {}},
  };
  for (const Case& c : cases) {
    double out[8] = {};
    int count = parse_number_row(c.text, c.text + std::strlen(c.text), out, c.capacity);
    EXPECT_EQ(count, c.count) << c.text;
    for (std::size_t k = 0; k < c.values.size(); ++k) {
      EXPECT_EQ(out[k], c.values[k]) << c.text << " #" << k;
      EXPECT_EQ(std::signbit(out[k]), std::signbit(c.values[k])) << c.text << " #" << k;
    }
  }
}

}  // namespace
}  // namespace pairscore

namespace pairscore {
namespace {

// The 64-byte classification of the count rows: the SSE2 block (where the
// compiler has SSE2) gives the masks of the byte-by-byte definition, for every
// byte value at every place.
TEST(ReadNumberRow, TheBlockMasksAreTheBytewiseOnes) {
  std::mt19937_64 random(64);
  const char usual[] = "0123456789 \t\n\r\v\f.-+eE";
  char block[64];
  for (int round = 0; round < 20000; ++round) {
    for (char& c : block)
      c = round % 2 ? usual[random() % (sizeof usual - 1)] : static_cast<char>(random() % 256);
    std::uint64_t white, digits, white_bytewise, digits_bytewise;
    classify_64_bytes(block, white, digits);
    classify_64_bytes_bytewise(block, white_bytewise, digits_bytewise);
    ASSERT_EQ(white, white_bytewise) << round;
    ASSERT_EQ(digits, digits_bytewise) << round;
  }
  for (int value = 0; value < 256; ++value) {
    std::fill(std::begin(block), std::end(block), static_cast<char>(value));
    std::uint64_t white, digits, white_bytewise, digits_bytewise;
    classify_64_bytes(block, white, digits);
    classify_64_bytes_bytewise(block, white_bytewise, digits_bytewise);
    ASSERT_EQ(white, white_bytewise) << value;
    ASSERT_EQ(digits, digits_bytewise) << value;
  }
}

// Whether a row held only runs of digits: what lets a count reader skip its range check.
TEST(ReadNumberRow, SaysWhetherEveryNumberWasARunOfDigits) {
  const std::string long_row = [] {
    std::string row;
    for (int k = 0; k < 50; ++k) row += std::to_string(k * 37) + ' ';
    return row;
  }();
  struct Case {
    std::string text;
    bool whole;
  } cases[] = {{"1 2 3\n", true},     {long_row, true},           {long_row + "-0", false},  {"5 -0 2", false},
               {"2.5 3", false},      {"1e3", false},             {"123456789012345678 9", false},
               {"+4", false},         {long_row + "7.5 " + long_row, false}};
  for (const Case& c : cases) {
    for (KernelSet kernels : {processor().kernels, KernelSet::Portable}) {
      std::vector<double> out(200);
      const NumberRow row =
          read_number_row_using(kernels, c.text.data(), c.text.data() + c.text.size(), out.data(), 199, 1);
      EXPECT_EQ(row.whole_numbers, c.whole) << c.text;
      EXPECT_EQ(row.count, parse_number_row(c.text.data(), c.text.data() + c.text.size(), out.data(), 199)) << c.text;
    }
  }
}

}  // namespace
}  // namespace pairscore

#include "pairscore/io/number_text.h"

namespace pairscore {
namespace {

TEST(ShortestText, ReadsBackToTheSameDoubleWithTheFewestDigits) {
  const std::pair<double, const char*> cases[] = {
      {10, "10"},          {-20, "-20"},   {0.1, "0.1"},   {-733.3982574280207, "-733.3982574280207"},
      {1e-5, "1e-05"},     {12.5, "12.5"}, {1e6, "1e+06"}, {-0.0, "-0"},
      {5e-324, "5e-324"}, {1.7976931348623157e308, "1.7976931348623157e+308"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(shortest_text(value), text) << text;
  std::mt19937_64 random(8);
  for (int k = 0; k < 20000; ++k) {
    double value;
    const std::uint64_t bits = random();
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    ASSERT_EQ(std::strtod(shortest_text(value).c_str(), nullptr), value) << bits;
  }
}

// The text is printf's "%.*g" at the first precision from 1 up that reads
// back (or, for a whole number it writes with an exponent, the fixed form
// when no longer): the rule written as a loop, on random bits, on energies
// of the sizes the tools write, and on powers of two, where the rounding
// interval is lopsided.
TEST(ShortestText, IsTheFirstPrintfPrecisionThatReadsBack) {
  auto by_loop = [](double value) {
    char text[64], fixed[64];
    for (int digits = 1; digits <= 17; ++digits) {
      std::snprintf(text, sizeof text, "%.*g", digits, value);
      if (std::strtod(text, nullptr) == value) break;
    }
    if (!std::strchr(text, 'e') || !(std::fabs(value) >= 1 && std::fabs(value) < 1e16)) return std::string(text);
    for (int digits = 0; digits <= 17; ++digits) {
      std::snprintf(fixed, sizeof fixed, "%.*f", digits, value);
      if (std::strtod(fixed, nullptr) == value) break;
    }
    return std::string(std::strlen(fixed) <= std::strlen(text) ? fixed : text);
  };
  std::mt19937_64 random(81);
  std::uniform_real_distribution<double> energy(-300.0, 300.0);
  std::vector<double> values;
  for (int k = 0; k < 30000; ++k) {
    double value;
    const std::uint64_t bits = random();
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
    values.push_back(energy(random));
    values.push_back(static_cast<double>(static_cast<float>(energy(random) / 1000)));
  }
  for (int e = -1074; e <= 1023; ++e) {
    values.push_back(std::ldexp(1.0, e));
    values.push_back(-std::nextafter(std::ldexp(1.0, e), 0.0));
  }
  for (double value : values) ASSERT_EQ(shortest_text(value), by_loop(value)) << value;
}

}  // namespace
}  // namespace pairscore
