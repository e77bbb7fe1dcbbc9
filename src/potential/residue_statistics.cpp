/*
 * Describes how the energies of native structures spread, per residue type and for whole totals,
 * and turns an energy into a z-score against that spread. statistics_file_text and
 * parse_statistics write and read the same lines. These carry the size and CRC-32 of the counts
 * the statistics came from, set by stamp and compared by stamped_with, so that statistics of other
 * counts can be told apart. Where the data cannot support a z-score the result is empty rather
 * than 0.
 */
#include "pairscore/potential/residue_statistics.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pairscore/chemistry/residue_aliases.h"
#include "pairscore/io/commented_lines.h"
#include "pairscore/io/file_bytes.h"
#include "pairscore/io/number_parser.h"
#include "pairscore/io/number_text.h"
#include "pairscore/potential/potential_error.h"

namespace pairscore {

namespace {

constexpr std::string_view StatisticsSyntax = "pairscore-residue-statistics";
// Version 2 names the term files too; version 1, the pair counts alone.
constexpr int StatisticsVersion = 2;

// The white-space separated words of a line.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  const char* p = line.data();
  const char* end = p + line.size();
  std::string_view word;
  while ((p = parse_word(p, end, word))) words.push_back(word);
  return words;
}

// Infinity and NaN fail here, so the range checks of the callers deal with finite values alone.
bool number_of(std::string_view text, double& value) { return parse_whole_double(text, value) && std::isfinite(value); }

}  // namespace

std::optional<double> ResidueStatistics::residue_zscore(std::string_view residue_name, double energy) const {
  // Residues read through an alias are of their standard type.
  const int index = find_residue_or_alias(residue_name, true);
  if (index < 0) return std::nullopt;
  const Residue& type = residues[static_cast<std::size_t>(index)];
  // One sample has no spread, and a spread of 0 would divide by zero below. Written as !(sd > 0),
  // the test catches NaN too.
  if (type.count < 2 || !(type.sd > 0)) return std::nullopt;
  return (energy - type.mean) / type.sd;
}

std::optional<double> ResidueStatistics::total_zscore(double total, int residues_scored) const {
  // Beyond the training lengths the fitted line would be extrapolated, so no z-score is given
  // there. The test for 0 is needed on its own because shortest may be 0 and the count is a
  // divisor below.
  if (residues_scored <= 0 || residues_scored < shortest || residues_scored > longest || !(total_spread > 0))
    return std::nullopt;
  const double n = residues_scored;
  // Expected total and spread both grow with the length. With a = -2, b = -0.5 and c = 0.1, 100
  // residues are expected to total -52 with a spread of 10, so a total of -62 has the z-score -1.
  return (total - (total_intercept + total_slope * n)) / (total_spread * n);
}

FileStamp stamp_of(std::string_view name, std::string_view text) {
  return {std::string(name), text.size(), crc32_of(text)};
}

// Returns the first problem found, or an empty string. A type of fewer than two residues may have
// an sd of 0, as residue_zscore gives it no score anyway.
std::string statistics_problem(const ResidueStatistics& s) {
  if (!std::isfinite(s.total_intercept) || !std::isfinite(s.total_slope) || !std::isfinite(s.total_spread) ||
      !(s.total_spread > 0))
    return "the fit of the totals has no positive, finite spread (a " + shortest_text(s.total_intercept) + ", b " +
           shortest_text(s.total_slope) + ", c " + shortest_text(s.total_spread) + ")";
  for (int r = 0; r < ResidueCount; ++r) {
    const ResidueStatistics::Residue& type = s.residues[static_cast<std::size_t>(r)];
    if (!std::isfinite(type.mean) || !std::isfinite(type.sd) || (type.count >= 2 && !(type.sd > 0)))
      return std::string(ResidueNames[static_cast<std::size_t>(r)]) + " has no positive, finite spread over " +
             std::to_string(type.count) + " residues";
  }
  return {};
}

// Wants the text exactly as stamped_with will get it later: a changed line ending is enough to
// break the match.
void ResidueStatistics::stamp(const std::string& name, std::string_view counts_text) {
  counts_name = name;
  counts_size = counts_text.size();
  counts_crc = crc32_of(counts_text);
}

bool ResidueStatistics::stamped_with(std::string_view counts_text) const {
  // The name is not compared, so a renamed copy of the counts still matches. The CRC is computed
  // only when the sizes agree.
  return counts_size == counts_text.size() && counts_crc == crc32_of(counts_text);
}

std::string statistics_file_text(const ResidueStatistics& s) {
  auto hex = [](std::uint32_t value) {
    char crc[16];
    // Padded to eight digits: 0x1a2b is written as 00001a2b, which the reader takes back in base
    // 16.
    std::snprintf(crc, sizeof crc, "%08x", value);
    return std::string(crc);
  };
  const std::string crc = hex(s.counts_crc);
  // Statistics of the pair counts alone stay as every earlier reader reads them.
  const int version = s.term_files.empty() ? 1 : StatisticsVersion;
  std::string text = std::string(StatisticsSyntax) + " " + std::to_string(version) + "\n";
  text += "# How natives score with this potential, each training structure scored by the potential\n";
  text += "# derived without it. A residue's z-score is (energy - mean) / sd of its type; a total's\n";
  text += "# (total - (a + b N)) / (c N), N the residues scored, for N within the lengths of the\n";
  text += "# training structures.\n";
  // The name has to be a single word, because the reader wants exactly six words on this line.
  text += "counts " + s.counts_name + " size " + std::to_string(s.counts_size) + " crc32 " + crc + "\n";
  for (const FileStamp& file : s.term_files)
    text += "term-counts " + file.name + " size " + std::to_string(file.size) + " crc32 " + hex(file.crc) + "\n";
  // The summary contains no blanks, which lets the reader take it as the one word after "form".
  text += "form " + form_summary(s.form) + "\n";
  text += "structures " + std::to_string(s.structures) + "\n";
  text += "total a " + shortest_text(s.total_intercept) + " b " + shortest_text(s.total_slope) + " c " +
          shortest_text(s.total_spread) + "\n";
  text += "lengths " + std::to_string(s.shortest) + " " + std::to_string(s.longest) + "\n";
  text += "# residue count mean sd\n";
  for (int r = 0; r < ResidueCount; ++r) {
    const ResidueStatistics::Residue& type = s.residues[static_cast<std::size_t>(r)];
    text += "residue " + std::string(ResidueNames[static_cast<std::size_t>(r)]) + " " + std::to_string(type.count) +
            " " + shortest_text(type.mean) + " " + shortest_text(type.sd) + "\n";
  }
  return text;
}

ResidueStatistics parse_statistics(std::string_view text, const std::string& path) {
  ResidueStatistics s;
  CommentedLines lines(text);
  // After the syntax line the others may come in any order; these flags and seen record which of
  // the required ones were met.
  bool versioned = false, counts = false, form = false, total = false, lengths = false;
  int version = 0;
  std::array<bool, ResidueCount> seen{};
  auto fail = [&](const std::string& what) {
    return PotentialError(PotentialError::Problem::BadStatistics, path,
                          "line " + std::to_string(lines.number()) + ": " + what);
  };
  std::string_view line;
  while (lines.next(line)) {
    const std::vector<std::string_view> w = words_of(line);
    if (w.empty()) continue;
    double value = 0;
    if (!versioned) {
      if (w[0] != StatisticsSyntax || w.size() != 2 || !number_of(w[1], value) || value < 1 ||
          value > StatisticsVersion || value != std::floor(value))
        throw fail("not a residue-statistics file of version 1 or 2");
      // Kept for the term-counts lines: under version 1 they match no branch and end as unknown
      // lines.
      version = static_cast<int>(value);
      versioned = true;
    } else if ((w[0] == "counts" || (w[0] == "term-counts" && version >= 2)) && w.size() == 6 && w[2] == "size" &&
               w[4] == "crc32") {
      double size = 0;
      char* end = nullptr;
      const std::string crc(w[5]);
      // strtoul stops at the first character that is no hexadecimal digit, so end must have
      // reached the terminator for the whole word to count. Where unsigned long has 64 bits,
      // longer values parse as well, and the comparison with 0xFFFFFFFF refuses them before the
      // cast would cut them.
      const unsigned long parsed = std::strtoul(crc.c_str(), &end, 16);
      if (!number_of(w[3], size) || size < 0 || *end != '\0' || crc.empty() || parsed > 0xFFFFFFFFul)
        throw fail("the " + std::string(w[0]) + " line wants a name, a size and a CRC-32");
      const FileStamp file{std::string(w[1]), static_cast<std::size_t>(size), static_cast<std::uint32_t>(parsed)};
      if (w[0] == "term-counts") {
        // Term files are collected in the order of their lines, while a second counts line
        // replaces the first.
        s.term_files.push_back(file);
      } else {
        s.counts_name = file.name;
        s.counts_size = file.size;
        s.counts_crc = file.crc;
        counts = true;
      }
    } else if (w[0] == "form" && w.size() == 2) {
      if (const std::string problem = parse_form_summary(w[1], s.form); !problem.empty()) throw fail(problem);
      form = true;
    } else if (w[0] == "structures" && w.size() == 2 && number_of(w[1], value) && value >= 0) {
      s.structures = static_cast<int>(value);
    } else if (w[0] == "total" && w.size() == 7 && w[1] == "a" && w[3] == "b" && w[5] == "c") {
      // The numbers go straight into s, even if a later one is bad; that does no harm, since s is
      // dropped when fail is thrown.
      if (!number_of(w[2], s.total_intercept) || !number_of(w[4], s.total_slope) ||
          !number_of(w[6], s.total_spread) || !(s.total_spread > 0))
        throw fail("the total line wants the numbers a, b and c > 0");
      total = true;
    } else if (w[0] == "lengths" && w.size() == 3) {
      double shortest = 0, longest = 0;
      // The limit of 1e9 on longest makes both casts to int fit, as shortest may not exceed it.
      if (!number_of(w[1], shortest) || !number_of(w[2], longest) || shortest < 0 || longest < shortest ||
          longest > 1e9 || shortest != std::floor(shortest) || longest != std::floor(longest))
        throw fail("the lengths line wants the fewest and the most residues, whole numbers");
      s.shortest = static_cast<int>(shortest);
      s.longest = static_cast<int>(longest);
      lengths = true;
    } else if (w[0] == "residue" && w.size() == 5) {
      const int index = find_residue(w[1]);
      double count = 0, mean = 0, sd = 0;
      // The name must be spelled as in ResidueNames, so any other spelling find_residue might
      // accept is refused.
      if (index < 0 || ResidueNames[static_cast<std::size_t>(index)] != w[1])
        throw fail("unknown residue " + std::string(w[1]));
      if (!number_of(w[2], count) || count < 0 || count != std::floor(count) || !number_of(w[3], mean) ||
          !number_of(w[4], sd) || sd < 0)
        throw fail("a residue line wants a count, a mean and a standard deviation >= 0");
      // Residues of two or more samples have a spread; fewer give no z-score.
      if (count >= 2 && !(sd > 0))
        throw fail(std::string(w[1]) + " has a standard deviation of 0 over " + std::string(w[2]) + " residues");
      // A repeated type is an error because the later line would silently replace the earlier one.
      if (seen[static_cast<std::size_t>(index)]) throw fail(std::string(w[1]) + " is given twice");
      seen[static_cast<std::size_t>(index)] = true;
      s.residues[static_cast<std::size_t>(index)] = {static_cast<long long>(count), mean, sd};
    } else {
      throw fail("unknown line '" + std::string(w[0]) + "'");
    }
  }
  // The structures line is not required; without it s.structures keeps its default.
  if (!versioned || !counts || !form || !total || !lengths)
    throw fail("the syntax line, counts, form, total or lengths is missing");
  // Every type needs its line, even one with a count of 0. The absent ones are gathered first so
  // that one message names them all.
  std::string missing;
  for (int r = 0; r < ResidueCount; ++r)
    if (!seen[static_cast<std::size_t>(r)]) (missing += missing.empty() ? "" : " ") += ResidueNames[r];
  if (!missing.empty()) throw fail("no residue line for " + missing);
  return s;
}

}  // namespace pairscore
