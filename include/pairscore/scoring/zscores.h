#pragma once
#include <optional>
#include <vector>

#include "pairscore/potential/residue_statistics.h"
#include "pairscore/structure/structure.h"

namespace pairscore {

// The z-score of each residue of a structure given its energies (as
// Scorer::residue_energies gives them): for the residues with at least one
// scored atom whose type the statistics know; none for the others, and for
// every residue when there are no statistics.
std::vector<std::optional<double>> residue_zscores(const Structure& structure, const std::vector<double>& energies,
                                                   const ResidueStatistics* statistics);

}  // namespace pairscore
