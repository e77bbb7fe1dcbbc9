#pragma once
#include <string>

#include "potential/kind_map.h"
#include "potential/pair_potential.h"
#include "scoring/structure.h"

namespace pairscore::plain {

// fgets into a 120-byte buffer and sscanf "%lf %lf %lf" from column 31.
// False when the file cannot be opened.
bool read_structure(const std::string& path, StructureData& structure);

// fgets and sscanf "%lf", one number after another; builds the energies with pow and
// log evaluated for every cell. False when the file cannot be opened.
bool load_pair_potential(const std::string& path, int nkind, bool symmetrize, PairPotentialTable& potential);

// Every pair i < j, a square root for each pair in different residues.
double score(const StructureData& structure, const KindMapTable& kinds, const PairPotentialTable& potential,
             int verbosity);

}  // namespace pairscore::plain
