#pragma once
// A residue's quality: how unlike the residues of native structures it and
// its neighbours along the chain score, on the z-score scale (0 is
// native-like, higher is worse). Made from the residue z-scores of the
// potentials a directory's quality definition names (see
// quality_definition.h): the shipped potentials make it from the classic
// and the ranking potential, whichever of them is loaded.
#include <memory>
#include <optional>
#include <vector>

#include "pairscore/io/log.h"
#include "pairscore/potential/potential.h"
#include "pairscore/potential/quality_definition.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/structure/structure.h"

namespace pairscore {

// Above this a residue is probably wrong: chosen on server models of
// structure-prediction targets (see doc/method.md).
constexpr double ProbablyWrongQuality = 0.75;

// The potentials of a directory's quality, each loaded once.
class QualityPotentials {
 public:
  // `main` is the potential loaded from `directory` (it stands for "."); the
  // others its definition names are loaded from their directories, pooled
  // or not as `main` is. Throws PotentialError when one cannot be loaded.
  QualityPotentials(const Potential& main, const PotentialDirectory& directory, const Log& log = Log::quiet());

  const std::vector<const Potential*>& potentials() const { return potentials_; }
  // Whether the quality is made from `potential`'s own z-scores.
  bool uses(const Potential& potential) const;
  int window() const { return definition_.window; }
  // Whether every potential has residue statistics (without them there are no z-scores, and no quality).
  bool available() const;

 private:
  QualityDefinition definition_;
  std::vector<std::unique_ptr<Potential>> owned_;
  std::vector<const Potential*> potentials_;
};

// The quality of each residue from each potential's z-scores of its
// residues (`zscores`, one list per potential): a residue's value is the
// mean of its z-scores where every potential has one, and its quality the
// mean of the values of the residues of its chain from `window` residues
// before it to `window` after it in file order. None for a residue without
// a scored atom, or without a value around it.
std::vector<std::optional<double>> residue_quality(const Structure& structure,
                                                   const std::vector<std::vector<std::optional<double>>>& zscores,
                                                   int window);

// The same for a model, scored by `scorer` with each potential but
// `known`, whose residue z-scores `known_zscores` are worked out already
// (none: every potential is scored).
std::vector<std::optional<double>> residue_quality(Scorer& scorer, const Structure& model,
                                                   const QualityPotentials& potentials, const Potential* known = nullptr,
                                                   const std::vector<std::optional<double>>* known_zscores = nullptr);

}  // namespace pairscore
