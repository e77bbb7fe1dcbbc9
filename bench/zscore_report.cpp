// zscore-report: how the z-scores of residue-stats.txt behave on native
// structures and on decoys.
//
//   zscore-report [--train DIR] [--kinds MAP] [--form S,D,L]... [DECOY_DIR]...
//
// 1. The training structures, each scored by the potential derived without
//    it (as pairscore-count --residue-stats scores them): the distribution of
//    their total z-scores, and its spread by length, under the fit the
//    statistics use (spread c N) and under the one a sum of independent
//    residues would give (spread c sqrt(N)); the fit whose z-scores spread
//    alike at every length is the one that holds.
// 2. Each decoy folder (native.pdb and its decoys), scored with the whole
//    training set's potential and statistics: the total z-scores of the
//    native and of the decoys.
//
// The forms are the classic one and the refined one (3, 12, 1) unless --form
// names others. Run from the repository root after building.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "arguments.h"
#include "form_option.h"
#include "folder_files.h"
#include "training_inputs.h"
#include "pairscore/io/file_bytes.h"
#include "pairscore/potential/kind_map.h"
#include "pairscore/potential/pair_potential.h"
#include "pairscore/scoring/pair_counter.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/scoring/statistics_builder.h"
#include "pairscore/structure/structure_reader.h"

namespace fs = std::filesystem;
using namespace pairscore;

namespace {

double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  if (values.empty()) return NAN;
  const double at = q * static_cast<double>(values.size() - 1);
  const auto low = static_cast<std::size_t>(std::floor(at));
  const std::size_t high = std::min(low + 1, values.size() - 1);
  return values[low] + (at - static_cast<double>(low)) * (values[high] - values[low]);
}

struct Summary {
  double mean = 0, sd = 0;
};
Summary summary(const std::vector<double>& values) {
  Summary s;
  if (values.empty()) return s;
  for (double v : values) s.mean += v;
  s.mean /= static_cast<double>(values.size());
  for (double v : values) s.sd += (v - s.mean) * (v - s.mean);
  s.sd = values.size() > 1 ? std::sqrt(s.sd / static_cast<double>(values.size() - 1)) : 0.0;
  return s;
}

void print_distribution(const char* what, const std::vector<double>& z) {
  const Summary s = summary(z);
  const auto beyond = std::count_if(z.begin(), z.end(), [](double v) { return std::fabs(v) > 2; });
  std::printf("  %-28s n %4zu  mean %6.2f  sd %5.2f  5%% %6.2f  median %6.2f  95%% %6.2f  |z|>2 %4.1f%%\n", what,
              z.size(), s.mean, s.sd, quantile(z, 0.05), quantile(z, 0.5), quantile(z, 0.95),
              z.empty() ? 0.0 : 100.0 * static_cast<double>(beyond) / static_cast<double>(z.size()));
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string train_dir = "../shared/structures/train", kinds_path = "data/amino.dat";
  std::vector<PotentialForm> forms;
  std::vector<std::string> decoy_dirs;
  bench::Arguments arguments(argc, argv, "zscore-report");
  for (std::string arg; arguments.next(arg);) {
    auto value = [&] { return arguments.value(); };
    if (arg == "--train") train_dir = value();
    else if (arg == "--kinds") kinds_path = value();
    else if (arg == "--form") forms.push_back(bench::parse_form_option("zscore-report", value()));
    else if (!arg.starts_with("-")) decoy_dirs.push_back(arg);
    else {
      std::fprintf(stderr, "usage: zscore-report [--train DIR] [--kinds MAP] [--form S,D,L]... [DECOY_DIR]...\n");
      return 1;
    }
  }
  if (forms.empty()) forms = {PotentialForm{}, PotentialForm{3, 12, 1}};
  const std::optional<KindMapTable> kind_map = bench::training_kind_map("zscore-report", kinds_path, train_dir);
  if (!kind_map) return 1;
  const KindMapTable& kinds = *kind_map;
  const std::vector<std::string> train = bench::files_in(train_dir);
  StructureReader reader;
  Structure structure;
  Scorer scorer;

  for (const PotentialForm& form : forms) {
    std::printf("%s\n", form_summary(form).c_str());
    PairCounter all(kinds, form.min_separation);
    std::vector<std::string> read;
    for (const std::string& path : train)
      if (reader.read_file(path, structure).ok()) {
        all.add(structure);
        read.push_back(path);
      }
    // The left-out totals, then the fit they give.
    StatisticsBuilder builder(kinds, form, all);
    std::vector<std::pair<int, double>> totals;
    std::vector<double> residue_z;
    for (const std::string& path : read) {
      reader.read_file(path, structure);
      builder.add(structure);
      const int n = structure.residues_scored();
      if (n > 0) totals.emplace_back(n, builder.last_total());
    }
    const ResidueStatistics stats = builder.finish("", "");
    std::printf("  fit: mean %.4g %+.4g N, spread %.4g N, lengths %d-%d\n", stats.total_intercept, stats.total_slope,
                stats.total_spread, stats.shortest, stats.longest);
    // The spread a sum of independent residues would give: c' sqrt(N).
    double square_sum = 0;
    for (const auto& [n, total] : totals) {
      const double residual = total - (stats.total_intercept + stats.total_slope * n);
      square_sum += residual * residual / n;
    }
    const double root_spread = std::sqrt(square_sum / static_cast<double>(totals.size() - 2));
    std::vector<double> z, z_root;
    struct Band {
      int below;
      std::vector<double> z, z_root;
    };
    std::vector<Band> bands = {{100, {}, {}}, {200, {}, {}}, {400, {}, {}}, {1 << 30, {}, {}}};
    for (const auto& [n, total] : totals) {
      const double residual = total - (stats.total_intercept + stats.total_slope * n);
      const double zn = residual / (stats.total_spread * n), zr = residual / (root_spread * std::sqrt(n));
      z.push_back(zn);
      z_root.push_back(zr);
      for (Band& band : bands)
        if (n < band.below) {
          band.z.push_back(zn);
          band.z_root.push_back(zr);
          break;
        }
    }
    std::printf(" training structures, each left out:\n");
    print_distribution("total z (spread c N)", z);
    int lower = 0;
    for (std::size_t k = 0; k < bands.size(); ++k) {
      char what[64];
      std::snprintf(what, sizeof what, "  N %d-%s", lower,
                    bands[k].below == (1 << 30) ? "" : std::to_string(bands[k].below - 1).c_str());
      std::printf("  %-26s n %4zu  sd of z: spread c N %5.2f, spread c sqrt(N) %5.2f\n", what, bands[k].z.size(),
                  summary(bands[k].z).sd, summary(bands[k].z_root).sd);
      lower = bands[k].below;
    }

    // The decoy sets, with the whole set's potential and these statistics.
    PairPotentialTable energies;
    build_pair_potential(all.table(), true, energies, form);
    const ScoringTables tables{kinds, energies, form};
    for (const std::string& dir : decoy_dirs) {
      std::vector<double> decoys;
      double native = NAN;
      for (const std::string& path : bench::files_in(dir)) {
        if (!reader.read_file(path, structure).ok()) continue;
        const std::optional<double> zscore =
            stats.total_zscore(scorer.score(structure, tables), structure.residues_scored());
        if (!zscore) continue;
        if (fs::path(path).filename() == "native.pdb")
          native = *zscore;
        else
          decoys.push_back(*zscore);
      }
      const auto better = std::count_if(decoys.begin(), decoys.end(), [&](double v) { return v < native; });
      std::printf(" decoy set %s: native z %.2f (%td of %zu decoys lower)\n", fs::path(dir).filename().c_str(),
                  native, better, decoys.size());
      print_distribution("decoys' total z", decoys);
    }
  }
  return 0;
}
