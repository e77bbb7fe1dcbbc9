#pragma once
// Server models as a blind prediction round gives them, and how well an
// energy ranks them: a folder of natives TARGET.pdb, models TARGET_*.pdb and
// labels.tsv (model, target, rmsd_ca, tm_score, gdt_ts), as
// ../shared/structures/models-casp12 holds them.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace pairscore::bench {

struct ServerModel {
  std::string name, path;
  double tm = 0, gdt = 0;
};

struct ServerTarget {
  std::string name, native_path;
  std::vector<ServerModel> models;
};

// The targets of the folder, in name order; none without labels.tsv.
inline std::vector<ServerTarget> read_server_models(const std::filesystem::path& dir) {
  std::ifstream labels(dir / "labels.tsv");
  std::map<std::string, ServerTarget> targets;
  std::string line;
  std::getline(labels, line);  // the header
  while (std::getline(labels, line)) {
    std::istringstream fields(line);
    std::string model, target, rmsd, tm, gdt;
    if (!std::getline(fields, model, '\t') || !std::getline(fields, target, '\t') || !std::getline(fields, rmsd, '\t') ||
        !std::getline(fields, tm, '\t') || !std::getline(fields, gdt, '\t'))
      continue;
    ServerTarget& t = targets[target];
    t.name = target;
    const std::string path = (dir / (model + ".pdb")).string();
    if (model == target)
      t.native_path = path;
    else
      t.models.push_back({model, path, std::stod(tm), std::stod(gdt)});
  }
  std::vector<ServerTarget> out;
  for (auto& [name, target] : targets)
    if (!target.native_path.empty() && target.models.size() >= 2) out.push_back(std::move(target));
  return out;
}

// Ranks from 1, ties sharing the mean of their ranks.
inline std::vector<double> ranks_of(const std::vector<double>& values) {
  std::vector<std::size_t> order(values.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
  std::vector<double> ranks(values.size());
  for (std::size_t k = 0; k < order.size();) {
    std::size_t end = k;
    while (end + 1 < order.size() && values[order[end + 1]] == values[order[k]]) ++end;
    for (std::size_t q = k; q <= end; ++q) ranks[order[q]] = 0.5 * static_cast<double>(k + end) + 1;
    k = end + 1;
  }
  return ranks;
}

inline double pearson(const std::vector<double>& a, const std::vector<double>& b) {
  const double n = static_cast<double>(a.size());
  double ma = 0, mb = 0;
  for (std::size_t k = 0; k < a.size(); ++k) ma += a[k], mb += b[k];
  ma /= n, mb /= n;
  double sab = 0, saa = 0, sbb = 0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    sab += (a[k] - ma) * (b[k] - mb);
    saa += (a[k] - ma) * (a[k] - ma);
    sbb += (b[k] - mb) * (b[k] - mb);
  }
  return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0.0;
}

inline double spearman(const std::vector<double>& a, const std::vector<double>& b) {
  return pearson(ranks_of(a), ranks_of(b));
}

// The area under the ROC curve of `score` telling the cases marked `positive`
// from the others (higher scores for positives: 1), ties counted a half;
// none without both kinds: the rank-sum form, on ranks_of's ranks.
inline std::optional<double> roc_auc(const std::vector<double>& score, const std::vector<bool>& positive) {
  const std::vector<double> ranks = ranks_of(score);
  double rank_sum = 0, positives = 0;
  for (std::size_t k = 0; k < ranks.size(); ++k)
    if (positive[k]) rank_sum += ranks[k], ++positives;
  const double negatives = static_cast<double>(ranks.size()) - positives;
  if (positives == 0 || negatives == 0) return std::nullopt;
  return (rank_sum - positives * (positives + 1) / 2) / (positives * negatives);
}

// How an energy ranks one target's models and its native.
struct TargetFigures {
  bool native_first = false;  // the native below every model
  double z = 0;               // (mean model energy - native energy) / sd of the model energies
  double rho = 0;             // Spearman's rho of energy against TM-score, negated: higher is better
  double tm_loss = 0;         // best TM-score of the models - the TM-score of the lowest energy's model
  double gdt_loss = 0;        // the same in GDT-TS
};

inline TargetFigures figures_of(const ServerTarget& target, double native, const std::vector<double>& models) {
  TargetFigures f;
  std::vector<double> tm, gdt;
  double mean = 0;
  for (const ServerModel& m : target.models) tm.push_back(m.tm), gdt.push_back(m.gdt);
  for (double e : models) mean += e;
  mean /= static_cast<double>(models.size());
  double var = 0;
  for (double e : models) var += (e - mean) * (e - mean);
  const double sd = std::sqrt(var / static_cast<double>(models.size()));
  f.z = sd > 0 ? (mean - native) / sd : 0;
  f.native_first = native < *std::min_element(models.begin(), models.end());
  f.rho = -spearman(models, tm);
  const std::size_t lowest = static_cast<std::size_t>(std::min_element(models.begin(), models.end()) - models.begin());
  f.tm_loss = *std::max_element(tm.begin(), tm.end()) - tm[lowest];
  f.gdt_loss = *std::max_element(gdt.begin(), gdt.end()) - gdt[lowest];
  return f;
}

}  // namespace pairscore::bench
