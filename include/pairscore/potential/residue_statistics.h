#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pairscore/chemistry/residue_table.h"
#include "pairscore/potential/potential_directory.h"
#include "pairscore/potential/potential_form.h"

namespace pairscore {

// A file that statistics were made from: its name (without the folder), size
// and CRC-32.
struct FileStamp {
  std::string name;
  std::size_t size = 0;
  std::uint32_t crc = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp stamp_of(std::string_view name, std::string_view text);

// How residues and totals of native structures score with a potential, each
// structure of its training set scored by the potential derived without it:
// the scale on which a residue's energy, or a structure's total, is a z-score.
struct ResidueStatistics {
  // The pair-count file they belong to: its name as written by
  // pairscore-count, its size and CRC-32; and the form of the potential.
  std::string counts_name;
  std::size_t counts_size = 0;
  std::uint32_t counts_crc = 0;
  PotentialForm form;
  // The count files of the form's terms, in the order of Term.
  std::vector<FileStamp> term_files;
  int structures = 0;

  // The energy of a residue of each of the 20 standard residues.
  struct Residue {
    long long count = 0;
    double mean = 0, sd = 0;
  };
  std::array<Residue, ResidueCount> residues;

  // A native's total against the number N of its residues scored: mean
  // a + b N, spread c N. Fitted as its energy per residue, b + a / N with a
  // spread c the same at every length: the per-residue energy of natives
  // spreads about as much at every length (their packing as a whole varies,
  // so the residues' energies move together, and the total's spread grows
  // with N, not with its square root), and becomes more negative with size
  // as fewer of the residues lie at the surface (a > 0).
  double total_intercept = 0, total_slope = 0, total_spread = 0;
  // The fewest and the most residues of a training structure: the lengths
  // the fit holds for.
  int shortest = 0, longest = 0;

  // (energy - mean) / sd of the residue's type; nothing for a residue
  // outside the table or a type never seen.
  std::optional<double> residue_zscore(std::string_view residue_name, double energy) const;
  // (total - (a + b N)) / (c N): 0 is a typical native of that length,
  // positive worse (a higher energy). Nothing for an N shorter or longer
  // than every training structure, where the fit would be extrapolated.
  std::optional<double> total_zscore(double total, int residues_scored) const;

  // Binds the statistics to a pair-count file: its name, size and CRC-32.
  void stamp(const std::string& name, std::string_view counts_text);
  // Whether they were stamped with this pair-count file's text.
  bool stamped_with(std::string_view counts_text) const;
};

// What makes statistics unusable (a value that is not finite, a spread that
// is not positive), or "" for none: such statistics are never written.
std::string statistics_problem(const ResidueStatistics& statistics);

// The text of a statistics file (see man/pairscore-count.1), and back; parse_statistics
// throws PotentialError (BadStatistics) for another syntax or a value that
// cannot be.
std::string statistics_file_text(const ResidueStatistics& statistics);
ResidueStatistics parse_statistics(std::string_view text, const std::string& path);

}  // namespace pairscore
