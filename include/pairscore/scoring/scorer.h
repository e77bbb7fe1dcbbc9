#pragma once
#include <memory>
#include <vector>

#include "pairscore/io/log.h"
#include "pairscore/potential/potential.h"
#include "pairscore/scoring/chain_split.h"
#include "pairscore/structure/structure.h"

namespace pairscore {

// Scores structures: the sum of the pair energy over every pair of scored
// atoms in different residues closer than 15 angstroms that the potential's
// form scores, each pair's entry widened to double and added in pair order
// (by first atom, then second). A scorer owns the working arrays of its pair
// search, reused from structure to structure: one scorer serves one thread,
// and any number of scorers may share one potential.
class Scorer {
 public:
  Scorer();
  ~Scorer();
  Scorer(Scorer&&) noexcept;
  Scorer& operator=(Scorer&&) noexcept;

  // The total; with a verbose log, the close-contact warnings.
  double score(const Structure& structure, const Potential& potential, const Log& log = {});
  double score(const Structure& structure, const ScoringTables& tables, const Log& log = {});

  // The energy split over the residues: each pair's entry, the same pairs and
  // entries that score() adds up, goes half to the residue of each of its two
  // atoms. They add up to the total, up to the rounding of another order of
  // summation.
  std::vector<double> residue_energies(const Structure& structure, const Potential& potential);
  std::vector<double> residue_energies(const Structure& structure, const ScoringTables& tables);

  // The energy split by chain (see ChainEnergies).
  ChainEnergies chain_energies(const Structure& structure, const Potential& potential);
  ChainEnergies chain_energies(const Structure& structure, const ScoringTables& tables);

  // The interface of every pair of chains with a scored pair between them,
  // from one pass (see ChainInterfaces).
  ChainInterfaces chain_interfaces(const Structure& structure, const Potential& potential);
  ChainInterfaces chain_interfaces(const Structure& structure, const ScoringTables& tables);

  // The interface between two sides, given for each residue (0, 1, or -1
  // for neither); see InterfaceEnergy.
  InterfaceEnergy interface(const Structure& structure, const Potential& potential,
                            const std::vector<int>& side_of_residue);
  InterfaceEnergy interface(const Structure& structure, const ScoringTables& tables,
                            const std::vector<int>& side_of_residue);

 private:
  struct Workspace;  // the pair search and the arrays it fills
  std::unique_ptr<Workspace> work_;
};

}  // namespace pairscore
