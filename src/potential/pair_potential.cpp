#include "pairscore/potential/pair_potential.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "pairscore/io/line_pieces.h"
#include "pairscore/io/number_parser.h"
#include "pairscore/potential/startup_stop.h"

namespace pairscore {

namespace {

constexpr double ReferenceDistance = 14.75;
constexpr double DistanceExponent = 1.61;
constexpr double EnergyFactor = -0.01;
constexpr double EnergyCap = 0.1;
// Larger counts could overflow when the two orders of a pair are added.
constexpr double LargestCount = 1e300;

double bin_centre(int bin) { return 0.5 * (bin + 0.5); }

double distance_scale(int bin) { return std::pow(bin_centre(bin) / ReferenceDistance, DistanceExponent); }

double energy_from_scale(double count, double reference_count, double scale) {
  if (count == 0) return EnergyCap;
  double e = EnergyFactor * std::log(count / (scale * reference_count));
  return e > EnergyCap ? EnergyCap : e;
}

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

void parse_pair_counts(std::string_view bytes, const std::string& path, int nkind, PairCountTable& counts,
                       const Log& log) {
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

void build_pair_potential(const PairCountTable& counts, bool symmetrize, PairPotentialTable& potential) {
  const int nkind = counts.kinds();
  double scale[DistanceBinCount];
  for (int b = 0; b < DistanceBinCount; ++b) scale[b] = distance_scale(b);
  for (int i = 0; i < nkind; ++i) {
    for (int j = symmetrize ? i : 0; j < nkind; ++j) {
      if (symmetrize && j != i) {
        double reference = counts.at(i, j, ReferenceBin) + counts.at(j, i, ReferenceBin);
        for (int b = 0; b < DistanceBinCount; ++b) {
          double pooled = counts.at(i, j, b) + counts.at(j, i, b);
          float e = static_cast<float>(energy_from_scale(pooled, reference, scale[b]));
          potential.at(i, j, b) = e;
          potential.at(j, i, b) = e;
        }
      } else {
        double reference = counts.at(i, j, ReferenceBin);
        for (int b = 0; b < DistanceBinCount; ++b)
          potential.at(i, j, b) = static_cast<float>(energy_from_scale(counts.at(i, j, b), reference, scale[b]));
      }
    }
  }
}

}  // namespace pairscore
