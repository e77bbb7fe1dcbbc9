#pragma once
// The residue-pair energy map of pairscore-residues.
#include <string>
#include <vector>

#include "pairscore/scoring/residue_pairs.h"

namespace pairscore {

// One residue of the map's axes.
struct MapResidue {
  std::string chain, number, insertion, name;
};

// A plain, self-contained SVG heatmap of the energies of pairs of residues:
// the residues in file order on both axes (both halves of the symmetric
// matrix drawn; the diagonal holds a residue's own terms), a line at each
// chain's start, a colour bar with its unit, and diverging colours centred at
// 0 (blue favourable, red unfavourable) up to the largest magnitude of the
// pairs (or to the 99th percentile of them when the largest stands 1.5 times
// beyond it, those beyond drawn in the end colours and the bar's ends marked
// ">=" and "<="; the map of a structure with a clash stays readable). Beyond 600 residues, residues are taken in
// blocks and a cell is the sum of its block's pairs.
std::string pair_map_svg(const std::vector<MapResidue>& residues, const std::vector<ResiduePairs::Pair>& pairs,
                         const std::string& title, const std::string& potential);

}  // namespace pairscore
