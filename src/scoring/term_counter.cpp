/*
 * Counts the term items of structures, either into a running total or into a separate result, with
 * one geometry object as the workspace for both.
 */
#include "pairscore/scoring/term_counter.h"

#include "term_geometry.h"

namespace pairscore {

TermCounter::TermCounter() : geometry_(std::make_unique<TermGeometry>()) {}
TermCounter::~TermCounter() = default;
TermCounter::TermCounter(TermCounter&&) noexcept = default;


void TermCounter::add(const Structure& structure) {
  geometry_->prepare(structure);
  count_items(*geometry_, counts_);
}

// Leaves counts_ as it was; only the workspace is overwritten.
TermCounts TermCounter::counts_of(const Structure& structure) {
  TermCounts counts;
  geometry_->prepare(structure);
  count_items(*geometry_, counts);
  return counts;
}

}  // namespace pairscore
