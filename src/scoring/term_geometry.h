#pragma once
// What the residue-level terms see of a structure (see
// pairscore/potential/residue_terms.h): the residues that take part, with
// their type, CA and CB, and the cells of each term, in the order the terms
// are added up. (Internal to the library.)
#include <array>
#include <cstdint>
#include <vector>

#include "pair_search.h"
#include "pairscore/potential/residue_terms.h"
#include "pairscore/structure/structure.h"

namespace pairscore {

// One contribution of a term: the cell it reads and the residues it goes to
// (second == first for burial).
struct TermItem {
  std::uint32_t cell;
  int first, second;
};

class TermGeometry {
 public:
  // Finds the residues that take part and the items of each term, in their
  // order: burial by residue, orientation by pair (first residue, then
  // second), local by first residue, then offset.
  void prepare(const Structure& structure);

  const std::vector<TermItem>& items(Term term) const { return items_[term_index(term)]; }

 private:
  void find_frames(const Structure& structure);

  // Per residue of the structure: its type (0..19), or -1 when it takes no part.
  std::vector<int> type_;
  std::vector<std::array<double, 3>> ca_, cb_;
  Structure centres_;  // one atom per residue that takes part, at its CB
  PairSearch search_;
  std::vector<int> neighbours_;  // per residue: the others whose CB lies within BurialRadius
  std::array<std::vector<TermItem>, TermCount> items_;
};

// Adds the counts of a structure's items (the orientation pairs both ways round).
void count_items(const TermGeometry& geometry, TermCounts& counts);

// The distance between two points as every distance of the library is
// taken: sqrt((dx dx + dy dy) + dz dz), dx = b - a.
inline double point_distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  const double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
  return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

// The distance bin of an orientation pair, or -1 at OrientationCutoff or beyond.
inline int orientation_distance_bin(double d) {
  if (!(d < OrientationCutoff)) return -1;
  int bin = 0;
  while (bin + 1 < OrientationDistanceBins && !(d < OrientationEdges[static_cast<std::size_t>(bin) + 1])) ++bin;
  return bin;
}

// The angle bin of a cosine: floor((c + 1) / 2 x 4), within 0..3.
inline int orientation_angle_bin(double cosine) {
  const int bin = static_cast<int>(std::floor((cosine + 1) / 2 * OrientationAngleBins));
  return bin < 0 ? 0 : bin >= OrientationAngleBins ? OrientationAngleBins - 1 : bin;
}

}  // namespace pairscore
