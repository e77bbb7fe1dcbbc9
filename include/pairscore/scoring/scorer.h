#pragma once
#include <array>
#include <memory>
#include <vector>

#include "pairscore/io/log.h"
#include "pairscore/potential/potential.h"
#include "pairscore/scoring/chain_split.h"
#include "pairscore/scoring/residue_pairs.h"
#include "pairscore/structure/structure.h"

namespace pairscore {

// A total and what it is made of: the pair table's part and each term's (0
// for a term the potential does not have), added in that order.
struct ScoreParts {
  double pair = 0;
  std::array<double, TermCount> terms{};
  double total = 0;
};

// A total in its parts and split over the residues, from one pass.
struct ResidueScore {
  ScoreParts parts;
  std::vector<double> residues;
};

// Scores structures with the tables of a potential (a Potential gives its
// own: see Potential::tables): the sum of the pair energy over every pair of scored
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

  // The total; with a verbose log, the close-contact warnings. With terms,
  // the total is the pair table's part plus each term's, in the order of
  // Term (see ScoreParts), each term's entries added one after another in
  // its own order (residues, or pairs of residues, ascending).
  double score(const Structure& structure, const ScoringTables& tables, const Log& log = {});
  ScoreParts score_parts(const Structure& structure, const ScoringTables& tables, const Log& log = {});

  // The total (the very bits of score()) and the energy split over the
  // residues, from one search: each pair's entry, the same pairs and entries
  // that score() adds up, goes half to the residue of each of its two atoms;
  // of the terms, a residue's burial goes to it and a pair of residues'
  // entry half to each. They add up to the total, up to the rounding of
  // another order of summation.
  ResidueScore residue_score(const Structure& structure, const ScoringTables& tables);

  // The energy split over pairs of residues (see ResiduePairs): the atom
  // pairs' entries, then the terms' (a residue's burial on the diagonal).
  ResiduePairs residue_pairs(const Structure& structure, const ScoringTables& tables);
  // residue_score() and, into `pairs`, residue_pairs(): the same bits, from
  // one search where the form's cut-off reaches as far as the contacts.
  ResidueScore residue_score(const Structure& structure, const ScoringTables& tables, ResiduePairs& pairs);

  // The energy split by chain (see ChainEnergies).
  ChainEnergies chain_energies(const Structure& structure, const ScoringTables& tables);

  // The interface of every pair of chains with a scored pair between them,
  // from one pass (see ChainInterfaces).
  ChainInterfaces chain_interfaces(const Structure& structure, const ScoringTables& tables);

  // The interface between two sides, given for each residue (0, 1, or -1
  // for neither); see InterfaceEnergy. Of the terms, the orientation pairs
  // across the sides take part (burial is a residue's own, local pairs lie
  // within a chain).
  InterfaceEnergy interface(const Structure& structure, const ScoringTables& tables,
                            const std::vector<int>& side_of_residue);

 private:
  struct PairSplit;  // the cells of a residue-pair split being made
  // The pair table's part, in pair order; with `residues`, split over them
  // too, and with `pairs` over the pairs of residues.
  double pair_total(const Structure& structure, const ScoringTables& tables, const Log& log,
                    std::vector<double>* residues = nullptr, PairSplit* pairs = nullptr);
  ScoreParts score_split(const Structure& structure, const ScoringTables& tables, const Log& log,
                         std::vector<double>* residues, PairSplit* pairs = nullptr);

  struct Workspace;  // the pair search and the arrays it fills
  std::unique_ptr<Workspace> work_;
};

}  // namespace pairscore
