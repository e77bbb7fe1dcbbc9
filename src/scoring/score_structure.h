#pragma once
#include "potential/kind_map.h"
#include "potential/pair_potential.h"
#include "scoring/structure.h"

namespace pairscore {

// Total pair energy of Structure with KindMap and PairPotential; writes the
// close-contact warnings when verbose.
double score_structure();

// The same for any structure and tables.
double score(const StructureData& structure, const KindMapTable& kinds, const PairPotentialTable& potential,
             int verbosity);

}  // namespace pairscore
