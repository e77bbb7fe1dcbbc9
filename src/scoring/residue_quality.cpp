/*
 * Gives each residue a quality: its z-scores averaged over several potentials, then smoothed along
 * its chain. QualityPotentials turns the names in a definition into potentials. The overload
 * taking a Scorer gathers one list of z-scores per potential and passes them to the other, which
 * does the averaging.
 */
#include "pairscore/scoring/residue_quality.h"

#include "pairscore/scoring/zscores.h"

namespace pairscore {

QualityPotentials::QualityPotentials(const Potential& main, const PotentialDirectory& directory, const Log& log)
    : definition_(read_quality_definition(directory.quality())) {
  for (const std::string& name : definition_.potentials) {
    if (name == ".") {
      // Held by address, so main must outlive this object.
      potentials_.push_back(&main);
      continue;
    }
    // Each potential has its own allocation, so the pointers in potentials_ stay good as owned_
    // grows.
    owned_.push_back(std::make_unique<Potential>(
        Potential::load_directory(PotentialDirectory(directory.file(name)), main.pooled(), log)));
    potentials_.push_back(owned_.back().get());
  }
}

bool QualityPotentials::uses(const Potential& potential) const {
  for (const Potential* used : potentials_)
    if (used == &potential) return true;
  return false;
}

bool QualityPotentials::available() const {
  for (const Potential* potential : potentials_)
    if (!potential->statistics()) return false;
  return true;
}

// With window 1 and means 1, none, 4 in one chain, the middle residue gets (1 + 4) / 2 = 2.5.
std::vector<std::optional<double>> residue_quality(const Structure& structure,
                                                   const std::vector<std::vector<std::optional<double>>>& zscores,
                                                   int window) {
  const auto n = static_cast<std::size_t>(structure.nresidues);
  std::vector<std::optional<double>> values(n), quality(n);
  if (zscores.empty()) return quality;
  for (std::size_t r = 0; r < n; ++r) {
    double sum = 0;
    bool every = true;
    for (const std::vector<std::optional<double>>& of_potential : zscores) {
      if (!of_potential[r]) every = false;
      else sum += *of_potential[r];
    }
    // A residue lacking any one z-score gets no mean, so all means cover the same potentials.
    if (every) values[r] = sum / static_cast<double>(zscores.size());
  }
  const std::vector<bool> scored = structure.residues_with_atoms();
  const auto same_chain = [&](std::size_t a, std::size_t b) {
    return structure.residue_chain[a] == structure.residue_chain[b];
  };
  for (std::size_t r = 0; r < n; ++r) {
    // Residues without atoms stay empty, whatever their neighbours have.
    if (!scored[r]) continue;
    // Along the chain, left to right, so that every residue's mean adds in the same order.
    std::size_t first = r;
    while (first > 0 && r - first < static_cast<std::size_t>(window) && same_chain(first - 1, r)) --first;
    double sum = 0;
    int count = 0;
    for (std::size_t k = first; k < n && k <= r + static_cast<std::size_t>(window) && same_chain(k, r); ++k)
      if (values[k]) sum += *values[k], ++count;
    // Divided by the values found, not the window's width, so chain ends and gaps don't pull the
    // mean towards zero.
    if (count) quality[r] = sum / count;
  }
  return quality;
}

std::vector<std::optional<double>> residue_quality(Scorer& scorer, const Structure& model,
                                                   const QualityPotentials& potentials, const Potential* known,
                                                   const std::vector<std::optional<double>>* known_zscores) {
  std::vector<std::vector<std::optional<double>>> zscores;
  for (const Potential* potential : potentials.potentials()) {
    // Matched by address, not content; known_zscores must belong to this model and have an entry
    // per residue.
    if (potential == known && known_zscores) zscores.push_back(*known_zscores);
    else
      zscores.push_back(
          residue_zscores(model, scorer.residue_score(model, *potential).residues, potential->statistics()));
  }
  return residue_quality(model, zscores, potentials.window());
}

}  // namespace pairscore
