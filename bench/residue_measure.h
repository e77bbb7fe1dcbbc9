#pragma once
// How well per-residue values find the wrong regions of server models: each
// model residue's CA-lDDT against its native is the truth ("bad" below
// 0.6); a value (higher: worse) is judged per model by Spearman's rho
// against lDDT (negated: higher is better) and the AUC of telling bad
// residues from good, then in the mean over models, and by the AUC over all
// residues at once; the same over the models of TM-score 0.5 or more. And
// the potentials' totals on the same models: the native's margin over the
// best model, (lowest model - native) / sd of the models, in the mean over
// targets, beside the natives first, rho against TM-score and TM loss.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ca_lddt.h"
#include "server_models.h"
#include "pairscore/potential/potential.h"
#include "pairscore/scoring/residue_quality.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/scoring/zscores.h"
#include "pairscore/structure/structure_reader.h"

namespace pairscore::bench {

// The residue values of one model.
struct ScoredModel {
  double tm = 0;
  std::vector<std::optional<double>> lddt;
  std::vector<std::vector<double>> energies;                // per potential
  std::vector<std::vector<std::optional<double>>> zscores;  // per potential
  std::vector<std::optional<double>> quality;
};

using ResidueValues = std::function<std::vector<std::optional<double>>(const Structure&, const ScoredModel&)>;

// The figures of one kind of value, gathered model by model.
class ResidueFigures {
 public:
  void add(const std::vector<std::optional<double>>& values, const ScoredModel& model) {
    std::vector<double> predicted, truth;
    std::vector<bool> bad;
    for (std::size_t r = 0; r < values.size(); ++r)
      if (values[r] && model.lddt[r] && std::isfinite(*values[r])) {
        predicted.push_back(*values[r]);
        truth.push_back(*model.lddt[r]);
        bad.push_back(*model.lddt[r] < 0.6);
      }
    if (predicted.size() < 10) return;
    for (Set* set : {&all_, &right_fold_}) {
      if (set == &right_fold_ && model.tm < 0.5) continue;
      set->rho.push_back(-spearman(predicted, truth));
      if (const std::optional<double> auc = roc_auc(predicted, bad)) set->auc.push_back(*auc);
      set->pooled_values.insert(set->pooled_values.end(), predicted.begin(), predicted.end());
      set->pooled_bad.insert(set->pooled_bad.end(), bad.begin(), bad.end());
    }
  }
  void print(const std::string& name) const {
    std::printf("  %-46s", name.c_str());
    for (const Set* set : {&all_, &right_fold_})
      std::printf("  rho %6.3f  AUC %5.3f  pooled AUC %5.3f (%3zu)", mean(set->rho), mean(set->auc),
                  roc_auc(set->pooled_values, set->pooled_bad).value_or(NAN), set->rho.size());
    std::printf("\n");
  }

 private:
  struct Set {
    std::vector<double> rho, auc, pooled_values;
    std::vector<bool> pooled_bad;
  };
  static double mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? NAN : sum / static_cast<double>(v.size());
  }
  Set all_, right_fold_;
};

// The whole measure over the targets of `models_dir`, with the shipped
// potentials of `data_dir` (classic, ranking/, refined/).
inline int measure_residue_values(const std::string& models_dir, const std::string& data_dir) {
  const std::vector<ServerTarget> targets = read_server_models(models_dir);
  if (targets.empty()) {
    std::fprintf(stderr, "evaluate-potential: no server models in %s\n", models_dir.c_str());
    return 1;
  }
  const std::vector<std::pair<std::string, std::string>> names = {
      {"classic", data_dir}, {"ranking", data_dir + "/ranking"}, {"refined", data_dir + "/refined"}};
  std::vector<Potential> potentials;
  for (const auto& [name, dir] : names) potentials.push_back(Potential::load_directory(dir, true, Log::quiet()));
  const QualityPotentials quality(potentials[0], PotentialDirectory(data_dir));
  // The values judged: each potential's energies and z-scores, raw and over 4 residues on each side, and the quality.
  std::vector<std::pair<std::string, ResidueValues>> kinds;
  for (std::size_t p = 0; p < potentials.size(); ++p) {
    kinds.push_back({names[p].first + " energy", [p](const Structure&, const ScoredModel& m) {
                       return std::vector<std::optional<double>>(m.energies[p].begin(), m.energies[p].end());
                     }});
    kinds.push_back({names[p].first + " z-score", [p](const Structure&, const ScoredModel& m) { return m.zscores[p]; }});
    kinds.push_back({names[p].first + " z-score, mean over +-4 residues", [p](const Structure& s, const ScoredModel& m) {
                       return residue_quality(s, {m.zscores[p]}, 4);
                     }});
  }
  kinds.push_back({"quality (shipped: classic and ranking z, +-4)",
                   [](const Structure&, const ScoredModel& m) { return m.quality; }});
  std::vector<ResidueFigures> figures(kinds.size());
  std::vector<std::vector<TargetFigures>> totals(potentials.size());
  std::vector<double> margins(potentials.size(), 0);
  StructureReader reader;
  Scorer scorer;
  int unmatched_models = 0, models_read = 0;
  for (const ServerTarget& target : targets) {
    Structure native;
    if (!reader.read_file(target.native_path, native).ok()) continue;
    std::vector<double> native_totals;
    for (const Potential& potential : potentials) native_totals.push_back(scorer.score(native, potential));
    std::vector<std::vector<double>> model_totals(potentials.size());
    ServerTarget read_models{target.name, target.native_path, {}};  // the models read, for the totals' figures
    for (const ServerModel& server_model : target.models) {
      Structure structure;
      if (!reader.read_file(server_model.path, structure).ok()) {
        std::printf("  %s: cannot be read, left out\n", server_model.name.c_str());
        continue;
      }
      read_models.models.push_back(server_model);
      ++models_read;
      if (const int unmatched = unmatched_residues(structure, native)) {
        ++unmatched_models;
        std::printf("  %s: %d residues not in the native by number and name\n", server_model.name.c_str(), unmatched);
      }
      ScoredModel model;
      model.tm = server_model.tm;
      model.lddt = ca_lddt(structure, native);
      for (std::size_t p = 0; p < potentials.size(); ++p) {
        const ResidueScore score = scorer.residue_score(structure, potentials[p]);
        model_totals[p].push_back(score.parts.total);
        model.energies.push_back(score.residues);
        model.zscores.push_back(residue_zscores(structure, score.residues, potentials[p].statistics()));
      }
      model.quality = residue_quality(scorer, structure, quality, &potentials[0], &model.zscores[0]);
      for (std::size_t k = 0; k < kinds.size(); ++k) figures[k].add(kinds[k].second(structure, model), model);
    }
    if (read_models.models.size() < 2) continue;
    for (std::size_t p = 0; p < potentials.size(); ++p) {
      totals[p].push_back(figures_of(read_models, native_totals[p], model_totals[p]));
      double mean = 0, var = 0;
      for (double e : model_totals[p]) mean += e;
      mean /= static_cast<double>(model_totals[p].size());
      for (double e : model_totals[p]) var += (e - mean) * (e - mean);
      const double sd = std::sqrt(var / static_cast<double>(model_totals[p].size()));
      const double lowest = *std::min_element(model_totals[p].begin(), model_totals[p].end());
      margins[p] += sd > 0 ? (lowest - native_totals[p]) / sd : 0;
    }
  }
  std::printf("per-residue values on %zu targets, %d models of %s (truth: CA-lDDT, bad below 0.6)\n", targets.size(),
              models_read, models_dir.c_str());
  std::printf("  %s: the models and their natives share residue numbering\n",
              unmatched_models ? "NOT ALL" : "checked");
  std::printf("  %-46s  %-44s  %s\n", "", "all models: per-model mean (models)", "models of TM-score >= 0.5");
  for (std::size_t k = 0; k < kinds.size(); ++k) figures[k].print(kinds[k].first);
  std::printf("\nthe totals on the same targets\n");
  for (std::size_t p = 0; p < potentials.size(); ++p) {
    int first = 0;
    double rho = 0, tm = 0;
    for (const TargetFigures& f : totals[p]) first += f.native_first, rho += f.rho, tm += f.tm_loss;
    const double n = static_cast<double>(totals[p].size());
    std::printf("  %-8s natives first %2d of %zu  native margin %6.3f  rho %.3f  TM loss %.3f\n", names[p].first.c_str(),
                first, totals[p].size(), margins[p] / n, rho / n, tm / n);
  }
  return 0;
}

}  // namespace pairscore::bench
