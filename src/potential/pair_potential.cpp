#include "pairscore/potential/pair_potential.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "pairscore/io/line_pieces.h"
#include "energy_row.h"
#include "pairscore/io/number_parser.h"
#include "pairscore/potential/startup_stop.h"

namespace pairscore {

namespace {

constexpr double ReferenceDistance = 14.75;
constexpr double DistanceExponent = 1.61;
// Larger counts could overflow when the two orders of a pair are added.
constexpr double LargestCount = 1e300;

double bin_centre(int bin) { return 0.5 * (bin + 0.5); }

double distance_scale(int bin) { return std::pow(bin_centre(bin) / ReferenceDistance, DistanceExponent); }

class PairCountReader {
 public:
  PairCountReader(std::string_view bytes, const std::string& path, int nkind, const Log& log)
      : lines_(bytes), path_(path), nkind_(nkind), row_(static_cast<std::size_t>(nkind)), log_(log) {}

  std::string_view next_line(std::size_t buffer_size) {
    std::string_view text;
    if (!lines_.next(buffer_size, text)) throw StartupStop("Error, unexpected end of file " + path_ + "\n");
    return text;
  }

  // Reads one row into row(): the first nkind numbers, zeros for missing ones.
  // Writes the label line when the row does not hold exactly nkind numbers.
  void read_row(const char* label) {
    std::string_view text = next_line(RowBufferSize);
    const int count = parse_number_row(text.data(), text.data() + text.size(), row_.data(), nkind_);
    for (int j = count; j < nkind_; ++j) row_[static_cast<std::size_t>(j)] = 0;
    if (count != nkind_)
      log_.write("%s%.*s\n", label, static_cast<int>(text.size()), text.data());
  }

  const std::vector<double>& row() const { return row_; }
  const std::string& path() const { return path_; }

 private:
  LinePieces lines_;
  const std::string& path_;
  int nkind_;
  std::vector<double> row_;
  const Log& log_;
};

}  // namespace

double pair_energy(double count, double reference_count, int bin) {
  return energy_from_scale(count, reference_count, distance_scale(bin));
}

namespace {

// The pair-count file read in the order of the count table: for each first
// kind i, row i of all 30 bins, whose counts then go to the table pair by
// pair, 30 side by side (reading the file in its own order would scatter each
// row over the whole table, one count every 30). Only for a file of the
// regular shape, whose rows all hold nkind counts in range: returns false on
// anything else, before a message has been written, so that the file can be
// read again in its own order for the diagnostics.
bool read_counts_by_kind(std::string_view bytes, int nkind, PairCountTable& counts) {
  const auto kinds = static_cast<std::size_t>(nkind);
  std::vector<std::string_view> rows;
  rows.reserve(DistanceBinCount * kinds);
  LinePieces lines(bytes);
  std::string_view text;
  for (int b = 0; b < DistanceBinCount; ++b) {
    if (!lines.next(LineBufferSize, text) || text.find(':') == std::string_view::npos) return false;
    for (int i = 0; i < nkind; ++i) {
      if (!lines.next(RowBufferSize, text)) return false;
      rows.push_back(text);
    }
  }
  if (!lines.next(LineBufferSize, text)) return false;  // title of the reference section
  std::vector<double> reference(kinds);
  for (int b = 0; b < DistanceBinCount; ++b) {
    if (!lines.next(RowBufferSize, text)) return false;
    if (parse_number_row(text.data(), text.data() + text.size(), reference.data(), nkind) != nkind) return false;
  }
  for (int i = 0; i < nkind; ++i) {
    for (int b = 0; b < DistanceBinCount; ++b) {
      const std::string_view row = rows[static_cast<std::size_t>(b) * kinds + static_cast<std::size_t>(i)];
      if (parse_number_row(row.data(), row.data() + row.size(), &counts.at(i, 0, b), nkind, DistanceBinCount) !=
          nkind)
        return false;
    }
    // In range, or a NaN, which fails both comparisons; adding +0 turns "-0" into 0.
    double* pairs = &counts.at(i, 0, 0);
    int in_range = 1;
    for (std::size_t k = 0; k < kinds * DistanceBinCount; ++k) {
      in_range &= (pairs[k] >= 0) & (pairs[k] <= LargestCount);
      pairs[k] += 0.0;
    }
    if (!in_range) return false;
  }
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
      throw StartupStop("Error, " + std::string(header) + "\n");
    for (int i = 0; i < nkind; ++i) {
      reader.read_row("Nobs:");
      for (int j = 0; j < nkind; ++j) {
        double count = reader.row()[static_cast<std::size_t>(j)];
        if (!(count >= 0 && count <= LargestCount)) throw StartupStop("Error, bad count in " + path + "\n");
        counts.at(i, j, b) = count == 0 ? 0.0 : count;  // "-0" counts as 0
      }
    }
  }
  reader.next_line(LineBufferSize);  // title of the reference section
  for (int b = 0; b < DistanceBinCount; ++b) reader.read_row("Nobs0:");
}

void build_pair_potential(const PairCountTable& counts, bool symmetrize, PairPotentialTable& potential,
                          bool vector_kernel) {
  const int nkind = counts.kinds();
  double scale[DistanceBinCount];
  for (int b = 0; b < DistanceBinCount; ++b) scale[b] = distance_scale(b);
  double pooled[DistanceBinCount];
  for (int i = 0; i < nkind; ++i) {
    for (int j = symmetrize ? i : 0; j < nkind; ++j) {
      float* energies = &potential.at(i, j, 0);
      if (symmetrize && j != i) {
        const double reference = counts.at(i, j, ReferenceBin) + counts.at(j, i, ReferenceBin);
        for (int b = 0; b < DistanceBinCount; ++b) pooled[b] = counts.at(i, j, b) + counts.at(j, i, b);
        energy_row(pooled, reference, scale, energies, vector_kernel);
        std::copy(energies, energies + DistanceBinCount, &potential.at(j, i, 0));
      } else {
        energy_row(counts.values.data() + counts.offset(i, j, 0), counts.at(i, j, ReferenceBin), scale, energies,
                   vector_kernel);
      }
    }
  }
}

}  // namespace pairscore
