#pragma once
#include <vector>

#include "pairscore/structure/structure.h"

namespace pairscore {

// How near a residue must come to an unscored HETATM group (a ligand, a heme,
// a metal) to be marked: one of its atoms closer than this to one of the
// group's.
constexpr double NearHeteroDistance = 5.0;

// For each residue, whether an atom of it lies closer than NearHeteroDistance
// to an atom of Structure::hetero_xyz (read with ReadOptions::hetero_atoms):
// its energy lacks the contacts with a group that is not scored.
std::vector<bool> residues_near_hetero(const Structure& structure);

}  // namespace pairscore
