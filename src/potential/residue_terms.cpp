/*
 * Stores counts of how residues lie in structures and turns them into energies for three terms:
 * burial, orientation and local distance. A term's counts are one flat vector, and rows_of says
 * which stretch of it belongs to which row of a file; term_counts_text and parse_term_counts both
 * walk those rows, so writer and reader agree. build_term_tables derives from pooled totals how
 * many observations each cell should have, and term_energy compares that with the real count. The
 * energy functions take cell numbers apart by division, so they depend on the layout behind
 * burial_cell, orientation_cell and local_cell.
 */
#include "pairscore/potential/residue_terms.h"

#include <cmath>
#include <set>

#include "pairscore/io/commented_lines.h"
#include "pairscore/io/number_parser.h"
#include "pairscore/io/number_text.h"
#include "pairscore/potential/potential_error.h"

namespace pairscore {

namespace {

constexpr std::string_view CountsSyntax = "pairscore-term-counts";
constexpr int CountsVersion = 1;

// The lines after the first that state what a term's file counts.
std::vector<std::string> settings_lines(Term term) {
  // parse_term_counts compares these lines as text, so after a change of a constant the older
  // files are refused instead of being read into the wrong cells.
  switch (term) {
    case Term::Burial:
      return {"radius " + shortest_text(BurialRadius), "cap " + std::to_string(BurialCap)};
    case Term::Orientation: {
      std::string edges = "distance-edges";
      for (double edge : OrientationEdges) (edges += ' ') += shortest_text(edge);
      return {edges, "angle-bins " + std::to_string(OrientationAngleBins),
              "min-separation " + std::to_string(OrientationMinSeparation)};
    }
    case Term::Local:
      // The width is spelled out in the text, so a change of the bin size has to be made here as
      // well.
      return {"offsets " + std::to_string(LocalOffsets), "bins " + std::to_string(LocalBins) + " width 0.5"};
  }
  return {};
}

const char* description(Term term) {
  switch (term) {
    case Term::Burial:
      return "# residues by the number of other residues whose CB lies within the radius of theirs (at most the\n"
             "# cap): a line per residue type, its counts for 0, 1, ... up to the cap\n";
    case Term::Orientation:
      return "# pairs of residues of different chains, or of one chain at least min-separation apart, whose CB\n"
             "# lie closer than the last edge: a line per residue types and distance bin, the counts of the\n"
             "# angles of their CA->CB vectors to the CB-CB line, [c_i][c_j], both ways round\n";
    case Term::Local:
      return "# residues i and i + k of one chain, k = 1..offsets: a line per k and residue types, the counts\n"
             "# of their CB-CB distance in bins of 0.5 A\n";
  }
  return "";
}

std::string name_of(int type) { return std::string(ResidueNames[static_cast<std::size_t>(type)]); }

// The key of each row of a term's file and where its counts begin.
struct Row {
  // The leading words of the row with one blank between them, in the form parse_term_counts
  // rebuilds from a line.
  std::string key;
  std::size_t first;
  std::size_t length;
};

// The order of the loops is the order of the rows in a file. The reader demands the same order, so
// changing it makes existing files unreadable.
std::vector<Row> rows_of(Term term) {
  std::vector<Row> rows;
  switch (term) {
    case Term::Burial:
      for (int a = 0; a < ResidueCount; ++a) rows.push_back({name_of(a), burial_cell(a, 0), BurialLevels});
      break;
    case Term::Orientation:
      for (int a = 0; a < ResidueCount; ++a)
        for (int b = 0; b < ResidueCount; ++b)
          for (int d = 0; d < OrientationDistanceBins; ++d)
            rows.push_back({name_of(a) + " " + name_of(b) + " " + std::to_string(d), orientation_cell(a, b, d, 0, 0),
                            OrientationAngleBins * OrientationAngleBins});
      break;
    case Term::Local:
      for (int k = 1; k <= LocalOffsets; ++k)
        for (int a = 0; a < ResidueCount; ++a)
          for (int b = 0; b < ResidueCount; ++b)
            rows.push_back({std::to_string(k) + " " + name_of(a) + " " + name_of(b), local_cell(k, a, b, 0), LocalBins});
      break;
  }
  return rows;
}

// Sums in a fixed order, as exact as the counts allow (whole numbers below 2^53).
double as_double(std::uint64_t count) { return static_cast<double>(count); }

}  // namespace

// Both objects must have cells of the same sizes: the loops go by this one's and do not check the
// other's.
void TermCounts::add(const TermCounts& other) {
  for (std::size_t t = 0; t < cells.size(); ++t)
    for (std::size_t k = 0; k < cells[t].size(); ++k) cells[t][k] += other.cells[t][k];
}

// The counts are unsigned, so other must be contained in this sum. Taking 5 from 3 would wrap
// round to 2^64 - 2.
void TermCounts::subtract(const TermCounts& other) {
  for (std::size_t t = 0; t < cells.size(); ++t)
    for (std::size_t k = 0; k < cells[t].size(); ++k) cells[t][k] -= other.cells[t][k];
}

std::string term_counts_text(Term term, const std::vector<std::uint64_t>& cells) {
  std::string text = std::string(CountsSyntax) + " " + std::to_string(CountsVersion) + " " +
                     std::string(TermNames[term_index(term)]) + "\n" + description(term);
  for (const std::string& line : settings_lines(term)) text += line + "\n";
  for (const Row& row : rows_of(term)) {
    text += row.key;
    // The cells are not checked for length here; they must cover each row of the term.
    for (std::size_t k = 0; k < row.length; ++k) (text += ' ') += std::to_string(cells[row.first + k]);
    text += "\n";
  }
  return text;
}

std::vector<std::uint64_t> parse_term_counts(std::string_view text, Term term, const std::string& path) {
  std::vector<std::uint64_t> cells(TermCells[term_index(term)]);
  CommentedLines lines(text);
  auto fail = [&](const std::string& what) {
    return PotentialError(PotentialError::Problem::BadTermCounts, path,
                          "line " + std::to_string(lines.number()) + ": " + what);
  };
  const std::string name(TermNames[term_index(term)]);
  const std::string first = std::string(CountsSyntax) + " " + std::to_string(CountsVersion) + " " + name;
  const std::vector<std::string> settings = settings_lines(term);
  const std::vector<Row> rows = rows_of(term);
  // Position alone decides what a line must be: the syntax line, then the settings, then the rows,
  // in order and without gaps.
  std::size_t setting = 0, row = 0;
  bool versioned = false;
  std::set<std::string> seen;
  std::string_view line;
  while (lines.next(line)) {
    // The words of the line, one blank between them.
    std::vector<std::string_view> words;
    std::string_view word;
    const char* p = line.data();
    while ((p = parse_word(p, line.data() + line.size(), word))) words.push_back(word);
    if (words.empty()) continue;
    // Joining with single blanks lets the spacing of a file vary while the comparisons below stay
    // plain text.
    std::string joined;
    for (std::string_view w : words) (joined += joined.empty() ? "" : " ") += w;
    if (!versioned) {
      if (joined != first) throw fail("not the counts of the " + name + " term (it must begin with \"" + first + "\")");
      versioned = true;
      continue;
    }
    if (setting < settings.size()) {
      if (joined != settings[setting])
        throw fail("counts of other settings: '" + joined + "' where '" + settings[setting] + "' is wanted");
      ++setting;
      continue;
    }
    // This also guards the access to rows[row] that follows.
    if (row >= rows.size()) throw fail("a line after the last row");
    const Row& expected = rows[row];
    // Must match the keys rows_of builds: one type for burial; two types and a bin, or an offset
    // and two types, for the others.
    const std::size_t key_words = term == Term::Burial ? 1 : 3;
    std::string key;
    // The second bound stops at the end of a short line, which then fails on its key or on its
    // number of words.
    for (std::size_t k = 0; k < key_words && k < words.size(); ++k) (key += k ? " " : "") += words[k];
    if (key != expected.key) throw fail("the row '" + expected.key + "' is wanted here, not '" + key + "'");
    if (words.size() != key_words + expected.length)
      throw fail("the row " + key + " wants " + std::to_string(expected.length) + " counts");
    for (std::size_t k = 0; k < expected.length; ++k) {
      double value = 0;
      // Up to 2^53 a double holds every whole number exactly, so neither this parse nor as_double
      // changes a count.
      if (!parse_whole_double(words[key_words + k], value) || !(value >= 0) || value != std::floor(value) ||
          value > 9007199254740992.0)
        throw fail("a count must be a whole number from 0 to 2^53, not '" + std::string(words[key_words + k]) + "'");
      cells[expected.first + k] = static_cast<std::uint64_t>(value);
    }
    ++row;
  }
  if (!versioned) throw fail("empty (it must begin with \"" + first + "\")");
  // A text cut off among the settings is caught by the first half, and one cut off among the rows
  // by the second.
  if (setting < settings.size() || row < rows.size())
    throw fail("it ends before its last row (" + std::to_string(row) + " of " + std::to_string(rows.size()) + ")");
  return cells;
}

// With a count of 30, an expected 10 and a pseudocount of 1 the ratio is (30 + 10) / (2 * 10) = 2,
// and the energy -0.01 ln 2, about -0.0069. A count equal to the expected one gives 0, and a
// smaller one a positive energy. A pseudocount of 0 would take the logarithm of 0 for an empty
// cell.
double term_energy(double count, double expected, double pseudocount) {
  // Where nothing is expected there is no evidence either way, and the division below would be by
  // 0.
  if (!(expected > 0)) return 0.0;
  return -0.01 * std::log((count + pseudocount * expected) / ((1 + pseudocount) * expected));
}

namespace {

// Each cell's energy, given its expected count, times the weight.
template <typename Expected>
std::vector<float> energies_of(const std::vector<std::uint64_t>& counts, const TermWeight& weight, Expected&& expected) {
  // The result has the same cell numbers as the counts, and expected is called with that flat
  // number.
  std::vector<float> energies(counts.size());
  for (std::size_t k = 0; k < counts.size(); ++k)
    energies[k] = static_cast<float>(weight.weight * term_energy(as_double(counts[k]), expected(k), weight.pseudocount));
  return energies;
}

std::vector<float> burial_energies(const std::vector<std::uint64_t>& n, const TermWeight& weight) {
  // P(level) pooled over the types; each type's own total.
  std::array<double, BurialLevels> level{};
  std::array<double, ResidueCount> type{};
  double all = 0;
  for (int a = 0; a < ResidueCount; ++a)
    for (int l = 0; l < BurialLevels; ++l) {
      const double c = as_double(n[burial_cell(a, l)]);
      level[static_cast<std::size_t>(l)] += c;
      type[static_cast<std::size_t>(a)] += c;
      all += c;
    }
  return energies_of(n, weight, [&](std::size_t k) {
    // Undoes burial_cell, in which the level runs fastest; the two have to change together.
    const std::size_t a = k / BurialLevels, l = k % BurialLevels;
    // For a type seen 50 times and a level holding 200 of 1000 residues, 50 * (200 / 1000) = 10
    // are expected.
    return all > 0 ? type[a] * (level[l] / all) : 0.0;
  });
}

std::vector<float> orientation_energies(const std::vector<std::uint64_t>& n, const TermWeight& weight) {
  constexpr int Angles = OrientationAngleBins * OrientationAngleBins;
  // P(angles | distance bin) pooled over the types; each pair's count per distance bin.
  std::array<std::array<double, Angles>, OrientationDistanceBins> angles{};
  std::array<double, OrientationDistanceBins> at_distance{};
  // Indexed by (a, b, d) with d running fastest, the same number that k / Angles gives below.
  std::vector<double> pair(static_cast<std::size_t>(ResidueCount) * ResidueCount * OrientationDistanceBins);
  for (int a = 0; a < ResidueCount; ++a)
    for (int b = 0; b < ResidueCount; ++b)
      for (int d = 0; d < OrientationDistanceBins; ++d)
        for (int g = 0; g < Angles; ++g) {
          // The two angle bins are walked as one index g, since the sums never need them apart.
          const double c = as_double(n[orientation_cell(a, b, d, 0, 0) + static_cast<std::size_t>(g)]);
          angles[static_cast<std::size_t>(d)][static_cast<std::size_t>(g)] += c;
          at_distance[static_cast<std::size_t>(d)] += c;
          pair[(static_cast<std::size_t>(a) * ResidueCount + static_cast<std::size_t>(b)) * OrientationDistanceBins +
               static_cast<std::size_t>(d)] += c;
        }
  return energies_of(n, weight, [&](std::size_t k) {
    const std::size_t row = k / Angles, g = k % Angles, d = row % OrientationDistanceBins;
    // Scaled by the pair's own count in the distance bin, so the energy rates the angles and not
    // how often the pair is that close. For 40 pairs and an angle cell with 25 of the 200 pooled,
    // 5 are expected.
    return at_distance[d] > 0 ? pair[row] * (angles[d][g] / at_distance[d]) : 0.0;
  });
}

std::vector<float> local_energies(const std::vector<std::uint64_t>& n, const TermWeight& weight) {
  // P_k(bin) pooled over the types; each pair's total per offset.
  std::array<std::array<double, LocalBins>, LocalOffsets> bins{};
  std::array<double, LocalOffsets> at_offset{};
  std::vector<double> pair(static_cast<std::size_t>(LocalOffsets) * ResidueCount * ResidueCount);
  for (int k = 1; k <= LocalOffsets; ++k)
    for (int a = 0; a < ResidueCount; ++a)
      for (int b = 0; b < ResidueCount; ++b)
        for (int bin = 0; bin < LocalBins; ++bin) {
          const double c = as_double(n[local_cell(k, a, b, bin)]);
          // Offsets count from 1 and the arrays from 0.
          bins[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(bin)] += c;
          at_offset[static_cast<std::size_t>(k - 1)] += c;
          // Dividing the row's first cell by LocalBins gives its row number, which the lambda
          // finds again as cell / LocalBins.
          pair[local_cell(k, a, b, 0) / LocalBins] += c;
        }
  return energies_of(n, weight, [&](std::size_t cell) {
    // Rows run through all pairs of types before the offset moves on, so this division gives the
    // offset counted from 0.
    const std::size_t row = cell / LocalBins, bin = cell % LocalBins,
                      offset = row / (static_cast<std::size_t>(ResidueCount) * ResidueCount);
    return at_offset[offset] > 0 ? pair[row] * (bins[offset][bin] / at_offset[offset]) : 0.0;
  });
}

}  // namespace

TermTables build_term_tables(const TermCounts& counts, const PotentialForm& form) {
  TermTables tables;
  // The literal indexes into form.terms must stay in step with term_index. A term the form does
  // not have keeps its default table, and its counts are not looked at.
  if (form.has(Term::Burial))
    tables.energies[term_index(Term::Burial)] = burial_energies(counts.of(Term::Burial), form.terms[0]);
  if (form.has(Term::Orientation))
    tables.energies[term_index(Term::Orientation)] = orientation_energies(counts.of(Term::Orientation), form.terms[1]);
  if (form.has(Term::Local))
    tables.energies[term_index(Term::Local)] = local_energies(counts.of(Term::Local), form.terms[2]);
  return tables;
}

}  // namespace pairscore
