#pragma once
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "pairscore/potential/kind_map.h"
#include "pairscore/potential/pair_potential.h"
#include "pairscore/potential/residue_statistics.h"
#include "pairscore/scoring/pair_counter.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/scoring/term_counter.h"
#include "pairscore/structure/structure.h"

namespace pairscore {

// The residue statistics of a training set: each structure scored, by the
// scorer, with the potential derived without it. Pair counts add up, so that
// potential's counts are the whole set's less the structure's own, and only
// the kind pairs the structure has differ from the whole set's energies:
// exact (the energies a pair-count file of the other structures would give)
// and cheap. The potential is the pooled one, in the given form.
class StatisticsBuilder {
 public:
  // `all`: the counts of the whole set, taken with the form's separation;
  // `all_terms`: those of the form's terms (the structure's own are taken
  // from them too, and the terms' energies built again without them).
  StatisticsBuilder(const KindMapTable& kinds, const PotentialForm& form, const PairCounter& all,
                    const TermCounts& all_terms = {});
  ~StatisticsBuilder();

  // Scores a structure of the set with the potential derived without it.
  void add(const Structure& structure);
  // Takes in the structures another builder of the same set has scored (a
  // part of the set scored elsewhere); finish() does not depend on how the
  // set was split.
  void merge(const StatisticsBuilder& other);

  // The statistics, bound to the pair-count file they were made with (its
  // name and text: see ResidueStatistics::stamp); sums are taken over the
  // values sorted, so that they do not depend on the order the structures
  // came in. Structures all of one length, or fewer than three, give a fit
  // of the totals without a length slope, and `note` says so.
  ResidueStatistics finish(const std::string& counts_name, std::string_view counts_text,
                           std::string* note = nullptr) const;

  // The last structure's left-out total and residue energies (for reports).
  double last_total() const { return last_total_; }
  const std::vector<double>& last_residue_energies() const { return last_residue_energies_; }

 private:
  struct Work;
  std::unique_ptr<Work> work_;
  std::array<std::vector<double>, ResidueCount> residue_energies_;
  std::vector<std::pair<int, double>> totals_;  // residues scored, total
  int structures_ = 0;
  double last_total_ = 0;
  std::vector<double> last_residue_energies_;
};

}  // namespace pairscore
