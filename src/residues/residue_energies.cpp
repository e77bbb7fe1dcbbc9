/*
 * Goes through the pairs that the search finds and adds half of each pair's table entry to each
 * atom's residue, so a pair within one residue gives that residue the whole entry.
 */
#include "residues/residue_energies.h"

#include "scoring/pair_search.h"

namespace pairscore {

std::vector<double> residue_energies(const StructureData& s, const KindMapTable& kinds,
                                     const PairPotentialTable& potential) {
  std::vector<double> energies(static_cast<std::size_t>(s.nresidues), 0.0);
  // Static, so the same search object serves each call.
  static PairSearch search;
  search.for_each_pair(s, [&](int i, int j, double, int bin) {
    const double half =
        0.5 * static_cast<double>(
                  potential.at(kinds.kind_of_type[s.atom_type[i]], kinds.kind_of_type[s.atom_type[j]], bin));
    energies[s.atom_residue[i]] += half;
    energies[s.atom_residue[j]] += half;
  });
  return energies;
}

}  // namespace pairscore
