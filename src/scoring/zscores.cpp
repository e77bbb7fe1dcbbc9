/*
 * Looks up a z-score for the energy of each residue that has atoms, by residue name; a residue
 * without atoms keeps an empty entry.
 */
#include "pairscore/scoring/zscores.h"

namespace pairscore {

std::vector<std::optional<double>> residue_zscores(const Structure& structure, const std::vector<double>& energies,
                                                   const ResidueStatistics* statistics) {
  std::vector<std::optional<double>> zscores(static_cast<std::size_t>(structure.nresidues));
  // Without statistics the result still has one entry per residue, all empty.
  if (!statistics) return zscores;
  const std::vector<bool> scored = structure.residues_with_atoms();
  for (int r = 0; r < structure.nresidues; ++r)
    if (scored[static_cast<std::size_t>(r)])
      zscores[static_cast<std::size_t>(r)] =
          statistics->residue_zscore(structure.residue_name[r], energies[static_cast<std::size_t>(r)]);
  return zscores;
}

}  // namespace pairscore
