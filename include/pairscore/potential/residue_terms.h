#pragma once
// The residue-level terms a potential may have beside its pair table: how a
// residue is buried, how the side chains of two residues face each other, and
// how far apart the residues near each other in a chain lie. Each term's
// counts are taken from the training structures as the pair counts are, and
// each of its cells gets the energy -0.01 ln((N + lambda e) / ((1 + lambda) e))
// (0 where e is 0), e the cell's expected count, lambda the term's
// pseudocount; the energies, times the term's weight, are rounded to single
// precision, as the pair table's are.
//
// A residue takes part when it is one of the 20 standard residues (read
// through an alias too) with a CA and a CB of finite coordinates; a residue
// without a CB (glycine included) gets one placed from its N, CA and C:
//   CB = CA - 0.58273431 a + 0.56802827 b - 0.54067466 c,
//   b = CA - N, c = C - CA, a = b x c.
// Distances between residues are those of their CB atoms.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pairscore/chemistry/residue_table.h"
#include "pairscore/potential/potential_directory.h"
#include "pairscore/potential/potential_form.h"

namespace pairscore {

// Burial: for each residue, the number n of other residues whose CB lies
// closer than BurialRadius to its CB, at most BurialCap; cells
// [residue type][n]; e = N[type][.] P(n), P(n) pooled over the types.
constexpr double BurialRadius = 12.0;
constexpr int BurialCap = 60;
constexpr int BurialLevels = BurialCap + 1;

// Orientation: for two residues of different chains, or of one chain at least
// OrientationMinSeparation apart in file order, whose CB atoms lie closer than
// 12 A: the CB-CB distance d in 8 bins (edges below), u_i = unit(CB_i - CA_i),
// r = unit(CB_j - CB_i), c_i = u_i . r and c_j = -u_j . r, each in 4 bins
// floor((c + 1) / 2 x 4) (c = 1 in the last); cells [type i][type j][d][c_i][c_j],
// counted both ways round (symmetric); e = N[i][j][d][.][.] P(c_i, c_j | d),
// P pooled over the types.
inline constexpr std::array<double, 9> OrientationEdges = {0, 4, 5, 6, 7, 8, 9, 10, 12};
constexpr int OrientationDistanceBins = 8;
constexpr int OrientationAngleBins = 4;
constexpr int OrientationMinSeparation = 3;
constexpr double OrientationCutoff = 12.0;

// Local: for k = 1..LocalOffsets, residues i and i + k of one chain (k apart
// in file order): the CB-CB distance in the 30 bins of 0.5 A (none at 15 A or
// more); cells [k - 1][type i][type i + k][bin]; e = N[k][i][j][.] P_k(bin),
// P_k pooled over the types.
constexpr int LocalOffsets = 4;
constexpr int LocalBins = DistanceBinCount;

constexpr std::size_t BurialCells = static_cast<std::size_t>(ResidueCount) * BurialLevels;
constexpr std::size_t OrientationCells = static_cast<std::size_t>(ResidueCount) * ResidueCount *
                                         OrientationDistanceBins * OrientationAngleBins * OrientationAngleBins;
constexpr std::size_t LocalCells = static_cast<std::size_t>(LocalOffsets) * ResidueCount * ResidueCount * LocalBins;
inline constexpr std::array<std::size_t, TermCount> TermCells = {BurialCells, OrientationCells, LocalCells};

// The cell of each term's counts and energies.
constexpr std::size_t burial_cell(int type, int level) {
  return static_cast<std::size_t>(type) * BurialLevels + static_cast<std::size_t>(level);
}
constexpr std::size_t orientation_cell(int type_i, int type_j, int distance_bin, int angle_i, int angle_j) {
  return (((static_cast<std::size_t>(type_i) * ResidueCount + static_cast<std::size_t>(type_j)) *
               OrientationDistanceBins +
           static_cast<std::size_t>(distance_bin)) *
              OrientationAngleBins +
          static_cast<std::size_t>(angle_i)) *
             OrientationAngleBins +
         static_cast<std::size_t>(angle_j);
}
constexpr std::size_t local_cell(int offset, int type_i, int type_j, int bin) {
  return ((static_cast<std::size_t>(offset - 1) * ResidueCount + static_cast<std::size_t>(type_i)) * ResidueCount +
          static_cast<std::size_t>(type_j)) *
             LocalBins +
         static_cast<std::size_t>(bin);
}

// The counts of the three terms (whole numbers, so that they add up exactly
// and in any order).
struct TermCounts {
  std::array<std::vector<std::uint64_t>, TermCount> cells = {std::vector<std::uint64_t>(BurialCells),
                                                             std::vector<std::uint64_t>(OrientationCells),
                                                             std::vector<std::uint64_t>(LocalCells)};
  std::vector<std::uint64_t>& of(Term term) { return cells[term_index(term)]; }
  const std::vector<std::uint64_t>& of(Term term) const { return cells[term_index(term)]; }
  void add(const TermCounts& other);
  // Takes away counts that were added before.
  void subtract(const TermCounts& other);
  bool operator==(const TermCounts&) const = default;
};

// The text of a term's count file: a first line naming the syntax and the
// term ("pairscore-term-counts 1 burial"), lines that state what it counts
// (the settings above; a file of other settings is refused), and one line per
// cell row, its key and its counts:
//   burial:      "ALA" and 61 counts, n = 0..60
//   orientation: "ALA CYS D" and 16 counts, [c_i][c_j], for distance bin D
//   local:       "K ALA CYS" and 30 counts, the bins
// "#" begins a comment.
std::string term_counts_text(Term term, const std::vector<std::uint64_t>& cells);

// Reads a term's count file; `path` names it in the error. Throws
// PotentialError (BadTermCounts) for another syntax, term or settings, a row
// missing, repeated or of the wrong length, or a count that is not a whole
// number.
std::vector<std::uint64_t> parse_term_counts(std::string_view text, Term term, const std::string& path);

// The energies of the terms a form has, times their weights, in single
// precision, by cell (an empty table for a term the form does not have).
struct TermTables {
  std::array<std::vector<float>, TermCount> energies;
  bool has(Term term) const { return !energies[term_index(term)].empty(); }
  const float* of(Term term) const { return energies[term_index(term)].data(); }
};
TermTables build_term_tables(const TermCounts& counts, const PotentialForm& form);

// The energy of a cell with N counts and e expected ones, as above.
double term_energy(double count, double expected, double pseudocount);

}  // namespace pairscore
