#pragma once
#include <vector>

#include "potential/kind_map.h"
#include "potential/pair_potential.h"
#include "scoring/structure.h"

namespace pairscore {

// The pair energy of a structure split over its residues: each pair's entry,
// the same pairs and entries that score() adds up, goes half to the residue of
// each of its two atoms. The residue energies add up to the total, up to the
// rounding of a different order of summation.
std::vector<double> residue_energies(const StructureData& structure, const KindMapTable& kinds,
                                     const PairPotentialTable& potential);

}  // namespace pairscore
