#pragma once
// The weights of a potential's terms, chosen on server models: each model's
// energy is its pair total plus each term's sum times the term's weight; the
// weights are those of a grid that maximise, over the targets they are
// fitted on, the mean of Spearman's rho less a soft top-1 loss (the TM-score
// lost on average when a model is picked with the chance exp(-(E - E_min) /
// (0.1 sd(E))), which does not jump as the hard argmin does between two
// models of nearly one energy).
#include <array>
#include <cmath>
#include <vector>

#include "pairscore/potential/potential_form.h"
#include "server_models.h"

namespace pairscore::bench {

// A structure's total in its parts: the pair table's and each term's, the
// terms' taken with weight 1.
struct Parts {
  double pair = 0;
  std::array<double, TermCount> terms{};
};

using Weights = std::array<double, TermCount>;

inline double combined(const Parts& parts, const Weights& w) {
  double total = parts.pair;
  for (std::size_t t = 0; t < w.size(); ++t) total += w[t] * parts.terms[t];
  return total;
}

// One target's native and models in parts.
struct TargetParts {
  Parts native;
  std::vector<Parts> models;
};

inline std::vector<double> energies_of(const TargetParts& target, const Weights& w) {
  std::vector<double> e;
  for (const Parts& m : target.models) e.push_back(combined(m, w));
  return e;
}

inline double soft_loss(const ServerTarget& target, const std::vector<double>& energies) {
  double lowest = energies[0], mean = 0, best = 0;
  for (double e : energies) lowest = std::min(lowest, e), mean += e;
  mean /= static_cast<double>(energies.size());
  double var = 0;
  for (double e : energies) var += (e - mean) * (e - mean);
  const double sd = std::sqrt(var / static_cast<double>(energies.size()));
  double weight_sum = 0, picked = 0;
  for (std::size_t k = 0; k < energies.size(); ++k) {
    const double w = sd > 0 ? std::exp(-(energies[k] - lowest) / (0.1 * sd)) : 1.0;
    weight_sum += w;
    picked += w * target.models[k].tm;
    best = std::max(best, target.models[k].tm);
  }
  return best - picked / weight_sum;
}

// The grid of each weight, steps of a factor of about the square root of 2
// from 2.5 to 320; a term outside the set keeps weight 0.
inline const std::vector<double>& weight_grid() {
  static const std::vector<double> grid = {0, 2.5, 3.5, 5, 7, 10, 14, 20, 28, 40, 56, 80, 113, 160, 226, 320};
  return grid;
}

// The weights of the terms in `set` (by Term) that fit `fitted` best.
inline Weights fit_weights(const std::vector<ServerTarget>& targets, const std::vector<TargetParts>& parts,
                           const std::vector<std::size_t>& fitted, const std::array<bool, TermCount>& set) {
  const std::vector<double>& grid = weight_grid();
  Weights best{};
  double best_score = -1e300;
  std::array<std::size_t, TermCount> at{};
  for (;;) {
    Weights w{};
    for (std::size_t t = 0; t < w.size(); ++t) w[t] = set[t] ? grid[at[t]] : 0;
    double score = 0;
    for (std::size_t k : fitted) {
      const std::vector<double> e = energies_of(parts[k], w);
      score += figures_of(targets[k], combined(parts[k].native, w), e).rho - soft_loss(targets[k], e);
    }
    if (score > best_score) best_score = score, best = w;
    // The next point of the grid, over the terms of the set only.
    std::size_t t = 0;
    while (t < at.size() && (!set[t] || ++at[t] == grid.size())) {
      if (set[t]) at[t] = 0;
      ++t;
    }
    if (t == at.size()) break;
  }
  return best;
}

}  // namespace pairscore::bench
