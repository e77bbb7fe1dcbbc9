#pragma once
// What the plots of pairscore-residues share: numbers and text as SVG takes them.
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_safety.h"

namespace pairscore::svg {

// A coordinate or a value with one decimal.
inline std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// Text with the characters that XML reserves written as entities, the
// control characters left out, and every byte of no valid UTF-8 sequence
// and every character XML cannot hold (U+FFFE) as U+FFFD, so that any bytes
// make well-formed XML.
inline std::string escaped(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  for_each_character(text, [&](char32_t c, int byte) {
    const std::size_t length = byte >= 0 ? 1 : c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    const std::string_view original(text.data() + at, length);
    at += length;
    if (byte < 0 && c < 0x20) {
      if (c == '\t') out += '\t';
      return;
    }
    if (byte >= 0 || !is_text_character(c)) {
      out += "\xEF\xBF\xBD";  // U+FFFD
      return;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += original;
    }
  });
  return out;
}

// A step of 1, 2 or 5 times a power of ten giving about `wanted` steps over `span`.
inline double nice_step(double span, double wanted) {
  const double raw = span / wanted;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= raw) return m * power;
  return 10 * power;
}

// How wide a line of text is drawn, about: by the advance widths of DejaVu
// Sans (the sans-serif of most Linux systems, and wider than Helvetica's or
// Arial's), in thousandths of the size, printable ASCII from the space on;
// any other byte as a wide letter. Labels placed by it do not overlap.
inline double text_width(const std::string& words, double size) {
  static constexpr short Widths[95] = {
      318, 401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361, 318, 337,
      636, 636, 636, 636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531,
      1000, 684, 686, 698, 770, 632, 575, 775, 752, 295, 295, 656, 557, 863, 748, 787,
      603, 787, 695, 635, 611, 732, 684, 989, 685, 611, 685, 390, 337, 390, 838, 500,
      500, 613, 635, 550, 635, 615, 352, 635, 634, 278, 278, 579, 278, 974, 634, 612,
      635, 635, 411, 521, 392, 634, 592, 818, 592, 592, 525, 636, 337, 636, 838,
  };
  double width = 0;
  for (unsigned char c : words) width += c >= 32 && c < 127 ? Widths[c - 32] : 1000;
  return width * size / 1000;
}

// Words broken into lines of at most `width` at `size` (a word wider than
// that alone on a line, broken where it must be).
inline std::vector<std::string> wrapped(const std::string& words, double size, double width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < words.size()) {
    std::size_t end = words.find(' ', at);
    if (end == std::string::npos) end = words.size();
    std::string word = words.substr(at, end - at);
    at = end + 1;
    const std::string joined = line.empty() ? word : line + " " + word;
    if (text_width(joined, size) <= width) {
      line = joined;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    // A word too wide for a line of its own is cut where it must be.
    while (text_width(word, size) > width && word.size() > 1) {
      std::size_t cut = word.size() - 1;
      while (cut > 1 && text_width(word.substr(0, cut), size) > width) --cut;
      lines.push_back(word.substr(0, cut));
      word = word.substr(cut);
    }
    line = word;
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

// The size at which a line fits `width`: `size`, or smaller (down to 6).
inline double fitting_size(const std::string& words, double size, double width) {
  while (size > 6 && text_width(words, size) > width) size -= 0.5;
  return size;
}

// The start of a plain SVG document of this size, on white.
inline std::string header(double width, double height) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) + "\" height=\"" + number(height) +
         "\" viewBox=\"0 0 " + number(width) + " " + number(height) + "\" font-family=\"sans-serif\">\n" +
         "<rect x=\"0\" y=\"0\" width=\"" + number(width) + "\" height=\"" + number(height) + "\" fill=\"white\"/>\n";
}

// A line of text; `anchor` start, middle or end.
inline std::string text(double x, double y, double size, const std::string& words, const char* anchor = "start",
                        const char* fill = "black") {
  return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" font-size=\"" + number(size) + "\" text-anchor=\"" +
         anchor + "\" fill=\"" + fill + "\">" + escaped(words) + "</text>\n";
}

// Lines of text from (x, y) down, `size` * 1.25 apart.
inline std::string text_lines(double x, double y, double size, const std::vector<std::string>& lines,
                              const char* fill = "black") {
  std::string out;
  for (std::size_t k = 0; k < lines.size(); ++k)
    out += text(x, y + 1.25 * size * static_cast<double>(k), size, lines[k], "start", fill);
  return out;
}

// A grey axis title read upwards, centred on (x, y).
inline std::string vertical_text(double x, double y, const std::string& words) {
  return "<text transform=\"translate(" + number(x) + "," + number(y) +
         ") rotate(-90)\" font-size=\"11\" text-anchor=\"middle\" fill=\"#555\">" + escaped(words) + "</text>\n";
}

// A colour of the diverging scale, blue (-1) through white (0) to red (+1).
inline std::string diverging(double t) {
  t = t < -1 ? -1 : t > 1 ? 1 : t;
  // From white to #2166ac below 0, to #b2182b above.
  const double blue[3] = {33, 102, 172}, red[3] = {178, 24, 43};
  const double* end = t < 0 ? blue : red;
  const double f = std::fabs(t);
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02x%02x%02x", static_cast<int>(std::lround(255 + (end[0] - 255) * f)),
                static_cast<int>(std::lround(255 + (end[1] - 255) * f)),
                static_cast<int>(std::lround(255 + (end[2] - 255) * f)));
  return colour;
}

}  // namespace pairscore::svg
