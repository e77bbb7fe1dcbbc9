#include "pairscore/potential/pair_potential.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "pairscore/io/line_pieces.h"
#include "energy_row.h"
#include "pairscore/io/number_parser.h"
#include "pairscore/potential/potential_error.h"

namespace pairscore {

namespace {

// Larger counts could overflow when the two orders of a pair are added.
constexpr double LargestCount = 1e300;

// False for a negative count, one too large, and NaN.
bool count_in_range(double count) { return count >= 0 && count <= LargestCount; }

class PairCountReader {
 public:
  PairCountReader(std::string_view bytes, const std::string& path, int nkind, const Log& log)
      : lines_(bytes), path_(path), nkind_(nkind), row_(static_cast<std::size_t>(nkind)), log_(log) {}

  std::string_view next_line(std::size_t buffer_size) {
    std::string_view text;
    if (!lines_.next(buffer_size, text)) throw PotentialError(PotentialError::Problem::EndOfFile, path_);
    return text;
  }

  // Reads one row into row(): the first nkind numbers, zeros for missing ones.
  // Writes the label line when the row does not hold exactly nkind numbers.
  // A row that the end of the file cuts off, where more rows are to come,
  // is a truncated file, reported as such and not as a row of the wrong length.
  void read_row(const char* label, bool more_to_come = true) {
    std::string_view text = next_line(RowBufferSize);
    if (more_to_come && lines_.at_end() && !text.ends_with('\n'))
      throw PotentialError(PotentialError::Problem::EndOfFile, path_);
    const int count = parse_number_row(text.data(), text.data() + text.size(), row_.data(), nkind_);
    for (int j = count; j < nkind_; ++j) row_[static_cast<std::size_t>(j)] = 0;
    if (count != nkind_)
      log_.write("%s%.*s\n", label, static_cast<int>(text.size()), text.data());
  }

  const std::vector<double>& row() const { return row_; }

 private:
  LinePieces lines_;
  const std::string& path_;
  int nkind_;
  std::vector<double> row_;
  const Log& log_;
};

}  // namespace

double pair_energy(double count, double reference_count, int bin, double pseudocount) {
  return bin_energy(count, reference_count, distance_scale(bin), pseudocount);
}

namespace {

// A pair-count file of the regular shape, read in the order of the count
// table: for each first kind i, row i of all 30 bins, whose counts are then
// laid out pair by pair, 30 side by side (reading the file in its own order
// would scatter each row over the whole table, one count every 30). Regular:
// every header has its ':' and every row, the reference rows included, holds
// nkind counts, each in range. Anything else makes it fail before a message
// has been written, so that the file can be read again in its own order for
// the diagnostics.
class CountsByKind {
 public:
  CountsByKind(std::string_view bytes, int nkind) : nkind_(nkind) {
    const auto kinds = static_cast<std::size_t>(nkind);
    rows_.reserve(DistanceBinCount * kinds);
    LinePieces lines(bytes);
    std::string_view text;
    for (int b = 0; b < DistanceBinCount; ++b) {
      if (!lines.next(LineBufferSize, text) || text.find(':') == std::string_view::npos) return;
      for (int i = 0; i < nkind; ++i) {
        if (!lines.next(RowBufferSize, text)) return;
        rows_.push_back(text);
      }
    }
    if (!lines.next(LineBufferSize, text)) return;  // title of the reference section
    std::vector<double> reference(kinds);
    for (int b = 0; b < DistanceBinCount; ++b) {
      if (!lines.next(RowBufferSize, text)) return;
      if (parse_number_row(text.data(), text.data() + text.size(), reference.data(), nkind) != nkind) return;
    }
    regular_ = true;
  }

  bool regular() const { return regular_; }

  // The counts of kind i with every kind j, pairs[j * 30 + b]; false when a
  // row is not regular.
  bool read_kind(int i, double* pairs) const {
    const auto kinds = static_cast<std::size_t>(nkind_);
    // The next kind's rows lie one bin's block apart, too far apart for the
    // processor to see them coming: asked for while this kind's are read.
    if (i + 1 < nkind_) prefetch_kind(i + 1);
    bool whole_numbers = true;
    for (int b = 0; b < DistanceBinCount; ++b) {
      const std::string_view row = rows_[static_cast<std::size_t>(b) * kinds + static_cast<std::size_t>(i)];
      const NumberRow read = read_number_row(row.data(), row.data() + row.size(), pairs + b, nkind_, DistanceBinCount);
      if (read.count != nkind_) return false;
      whole_numbers = whole_numbers && read.whole_numbers;
    }
    if (whole_numbers) return true;  // runs of digits: in range, and never "-0"
    bool in_range = true;
    for (std::size_t k = 0; k < kinds * DistanceBinCount; ++k) {
      in_range = in_range && count_in_range(pairs[k]);
      pairs[k] = pairs[k] == 0 ? 0.0 : pairs[k];  // "-0" counts as 0
    }
    return in_range;
  }

 private:
  void prefetch_kind(int i) const {
    const auto kinds = static_cast<std::size_t>(nkind_);
    for (int b = 0; b < DistanceBinCount; ++b) {
      const std::string_view row = rows_[static_cast<std::size_t>(b) * kinds + static_cast<std::size_t>(i)];
      for (std::size_t at = 0; at < row.size(); at += 64) __builtin_prefetch(row.data() + at);
    }
  }

  int nkind_;
  std::vector<std::string_view> rows_;
  bool regular_ = false;
};

bool read_counts_by_kind(std::string_view bytes, int nkind, PairCountTable& counts) {
  const CountsByKind file(bytes, nkind);
  if (!file.regular()) return false;
  for (int i = 0; i < nkind; ++i)
    if (!file.read_kind(i, &counts.at(i, 0, 0))) return false;
  return true;
}

}  // namespace

void parse_pair_counts(std::string_view bytes, const std::string& path, int nkind, PairCountTable& counts,
                       const Log& log) {
  counts.reset(nkind);
  if (read_counts_by_kind(bytes, nkind, counts)) return;
  // In the file's own order, for the messages a file of another shape gets.
  counts.reset(nkind);
  PairCountReader reader(bytes, path, nkind, log);
  for (int b = 0; b < DistanceBinCount; ++b) {
    std::string_view header = reader.next_line(LineBufferSize);
    if (header.find(':') == std::string_view::npos)
      throw PotentialError(PotentialError::Problem::BadHeader, path, std::string(header));
    for (int i = 0; i < nkind; ++i) {
      reader.read_row("Nobs:");
      for (int j = 0; j < nkind; ++j) {
        double count = reader.row()[static_cast<std::size_t>(j)];
        if (!count_in_range(count)) throw PotentialError(PotentialError::Problem::BadCount, path);
        counts.at(i, j, b) = count == 0 ? 0.0 : count;  // "-0" counts as 0
      }
    }
  }
  reader.next_line(LineBufferSize);  // title of the reference section
  for (int b = 0; b < DistanceBinCount; ++b) reader.read_row("Nobs0:", b + 1 < DistanceBinCount);
}

PairEnergies::PairEnergies(const PotentialForm& form) : form_(form) { distance_scales(scale_); }

void PairEnergies::operator()(const double* counts, float* out) const {
  energy_row(counts, counts[ReferenceBin], scale_, form_.pseudocount, form_.scored_bins(), out);
}

void build_pair_potential(const PairCountTable& counts, bool pooled, PairPotentialTable& potential,
                          const PotentialForm& form) {
  const double lambda = form.pseudocount;
  const int scored = form.scored_bins();
  const int nkind = counts.kinds();
  double scale[DistanceBinCount];
  distance_scales(scale);
  double sums[DistanceBinCount];
  for (int i = 0; i < nkind; ++i) {
    for (int j = pooled ? i : 0; j < nkind; ++j) {
      float* energies = &potential.at(i, j, 0);
      if (pooled && j != i) {
        const double reference = counts.at(i, j, ReferenceBin) + counts.at(j, i, ReferenceBin);
        for (int b = 0; b < DistanceBinCount; ++b) sums[b] = counts.at(i, j, b) + counts.at(j, i, b);
        energy_row(sums, reference, scale, lambda, scored, energies);
        std::copy(energies, energies + DistanceBinCount, &potential.at(j, i, 0));
      } else {
        energy_row(counts.values.data() + counts.offset(i, j, 0), counts.at(i, j, ReferenceBin), scale, lambda, scored,
                   energies);
      }
    }
  }
}

bool build_pair_potential_from_text(std::string_view bytes, int nkind, bool pooled, PairPotentialTable& potential,
                                    const PotentialForm& form) {
  const double lambda = form.pseudocount;
  const int scored = form.scored_bins();
  const CountsByKind file(bytes, nkind);
  if (!file.regular()) return false;
  double scale[DistanceBinCount];
  distance_scales(scale);
  constexpr std::size_t Half = DistanceBinCount / 2;
  static_assert(Half * sizeof(double) == DistanceBinCount * sizeof(float));
  std::vector<double> pairs(static_cast<std::size_t>(nkind) * DistanceBinCount);
  // EnergyRows::add takes a row's ratios at once, so one row of sums will do.
  double earlier[DistanceBinCount], sums[DistanceBinCount];
  EnergyRows rows(scale, lambda, scored);
  for (int i = 0; i < nkind; ++i) {
    if (!file.read_kind(i, pairs.data())) return false;
    for (int j = 0; j < nkind; ++j) {
      const double* counts = &pairs[static_cast<std::size_t>(j) * DistanceBinCount];
      float* forward = &potential.at(i, j, 0);
      float* backward = &potential.at(j, i, 0);
      if (!pooled || j == i) {
        rows.add(counts, counts[ReferenceBin], forward);
      } else if (j > i) {
        // Kept until row j is read: the 30 counts (i, j) as doubles in the
        // places of the 60 floats of the energies (i, j) and (j, i).
        std::memcpy(forward, counts, Half * sizeof(double));
        std::memcpy(backward, counts + Half, Half * sizeof(double));
      } else {
        // The counts (j, i), kept when row j was read, then (i, j): added in
        // that order, as the count table's pooled energies are.
        std::memcpy(earlier, backward, Half * sizeof(double));
        std::memcpy(earlier + Half, forward, Half * sizeof(double));
        for (int b = 0; b < DistanceBinCount; ++b) sums[b] = earlier[b] + counts[b];
        rows.add(sums, earlier[ReferenceBin] + counts[ReferenceBin], backward, forward);
      }
    }
    // Row i's energies before row i + 1 is read: the kept counts (i, j) of
    // j > i lie in places that no row up to i writes.
    rows.finish();
  }
  return true;
}

}  // namespace pairscore
