#pragma once
// What the scorer's parts share: its workspace, and the walk over the items
// of the residue-level terms.
#include <vector>

#include "pair_search.h"
#include "pairscore/scoring/scorer.h"
#include "term_geometry.h"

namespace pairscore {

struct Scorer::Workspace {
  PairSearch search;
  std::vector<int> first_offset, second_offset;
  std::vector<float> entries;
  TermGeometry terms;
};

// The table entry of the pair of atoms i and j at distance bin `bin`, widened to double.
inline double pair_entry(const Structure& s, const ScoringTables& tables, int i, int j, int bin) {
  return static_cast<double>(
      tables.energies.at(tables.kinds.kind_of_type[s.atom_type[i]], tables.kinds.kind_of_type[s.atom_type[j]], bin));
}

// visit(term, item, entry) for every item of the terms the tables have, term
// by term in their order, each term's items in theirs.
template <typename Visit>
void for_each_term_item(const Structure& s, const ScoringTables& tables, TermGeometry& geometry, Visit&& visit) {
  if (!tables.terms) return;
  geometry.prepare(s);
  for (int t = 0; t < TermCount; ++t) {
    const Term term = static_cast<Term>(t);
    if (!tables.terms->has(term)) continue;
    const float* energy = tables.terms->of(term);
    for (const TermItem& item : geometry.items(term)) visit(term, item, static_cast<double>(energy[item.cell]));
  }
}

}  // namespace pairscore
