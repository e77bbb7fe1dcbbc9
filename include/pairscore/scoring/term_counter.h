#pragma once
#include <memory>

#include "pairscore/potential/residue_terms.h"
#include "pairscore/structure/structure.h"

namespace pairscore {

class TermGeometry;

// The counts of the residue-level terms, summed over structures: exactly the
// residues and pairs of residues that the scorer adds up (see
// residue_terms.h). Whole numbers, so the sums do not depend on the order of
// the structures.
class TermCounter {
 public:
  TermCounter();
  ~TermCounter();
  TermCounter(TermCounter&&) noexcept;

  void add(const Structure& structure);
  // Adds the counts of another counter (a part of the set counted elsewhere).
  void merge(const TermCounter& other) { counts_.add(other.counts_); }
  // The counts of one structure alone (the counter's own sums unchanged).
  TermCounts counts_of(const Structure& structure);

  const TermCounts& counts() const { return counts_; }

 private:
  TermCounts counts_;
  std::unique_ptr<TermGeometry> geometry_;
};

}  // namespace pairscore
