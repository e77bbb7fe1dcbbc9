/*
 * Finds the items of the burial, orientation and local terms in a structure and counts them by
 * table cell. prepare first has find_frames choose the residues that take part and their CA and
 * CB, then runs one pair search over the CBs that gives both the neighbour counts and the
 * orientation items, and last derives the burial and local items. A type_ of -1 marks a residue
 * left out throughout. count_items reads the items, so prepare must have run for the same
 * structure.
 */
#include "term_geometry.h"

#include <cmath>

namespace pairscore {

namespace {

using Point = std::array<double, 3>;

bool finite(const Point& p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// CB from N, CA and C, as residue_terms.h gives it.
Point placed_cb(const Point& n, const Point& ca, const Point& c) {
  // The bond vectors N to CA and CA to C, with their cross product, span the frame in which CB has
  // fixed coefficients; adding CA moves the result back into place.
  const Point b = {ca[0] - n[0], ca[1] - n[1], ca[2] - n[2]};
  const Point cc = {c[0] - ca[0], c[1] - ca[1], c[2] - ca[2]};
  const Point a = {b[1] * cc[2] - b[2] * cc[1], b[2] * cc[0] - b[0] * cc[2], b[0] * cc[1] - b[1] * cc[0]};
  Point cb;
  for (int k = 0; k < 3; ++k) cb[k] = -0.58273431 * a[k] + 0.56802827 * b[k] - 0.54067466 * cc[k] + ca[k];
  return cb;
}

// unit(to - from) . unit(other_to - other_from) in the fixed order of a dot product.
double dot(const Point& u, const Point& v) { return (u[0] * v[0] + u[1] * v[1]) + u[2] * v[2]; }

// `length` must be the distance between the two points and above zero. find_frames drops residues
// whose CB lies on their CA, and prepare skips pairs at distance 0.
Point unit_from(const Point& from, const Point& to, double length) {
  return {(to[0] - from[0]) / length, (to[1] - from[1]) / length, (to[2] - from[2]) / length};
}

}  // namespace

void TermGeometry::find_frames(const Structure& s) {
  const auto n = static_cast<std::size_t>(s.nresidues);
  type_.assign(n, -1);
  ca_.assign(n, Point{});
  cb_.assign(n, Point{});
  // The first N, CA, C and CB of each residue (positions 0, 1, 2 and 4 of its atoms).
  std::vector<std::array<int, 5>> atom(n, {-1, -1, -1, -1, -1});
  for (int a = 0; a < s.natoms; ++a) {
    const TypePlace place = TypePlaces[static_cast<std::size_t>(s.atom_type[a])];
    const auto r = static_cast<std::size_t>(s.atom_residue[a]);
    type_[r] = place.residue;
    // Only an empty slot is filled, so the first atom of a kind wins over later ones. Slot 3 is
    // never filled.
    if (place.position <= 4 && place.position != 3 && atom[r][static_cast<std::size_t>(place.position)] < 0)
      atom[r][static_cast<std::size_t>(place.position)] = a;
  }
  for (std::size_t r = 0; r < n; ++r) {
    if (type_[r] < 0) continue;
    const std::array<int, 5>& at = atom[r];
    const bool has_ca = at[1] >= 0 && finite(s.atom_xyz[at[1]]);
    bool has_cb = has_ca && at[4] >= 0 && finite(s.atom_xyz[at[4]]);
    if (has_cb) {
      ca_[r] = s.atom_xyz[at[1]];
      cb_[r] = s.atom_xyz[at[4]];
    } else if (has_ca && at[0] >= 0 && at[2] >= 0 && finite(s.atom_xyz[at[0]]) && finite(s.atom_xyz[at[2]])) {
      // Without a usable CB, as in glycine, one is placed from the backbone. It is checked again
      // because finite but huge coordinates can still overflow.
      ca_[r] = s.atom_xyz[at[1]];
      cb_[r] = placed_cb(s.atom_xyz[at[0]], ca_[r], s.atom_xyz[at[2]]);
      has_cb = finite(cb_[r]);
    }
    // A CB on its CA gives no direction to its side chain.
    if (!has_cb || !(point_distance(ca_[r], cb_[r]) > 0)) type_[r] = -1;
  }
}

void TermGeometry::prepare(const Structure& s) {
  find_frames(s);
  for (std::vector<TermItem>& items : items_) items.clear();
  const auto n = static_cast<std::size_t>(s.nresidues);

  // One atom per residue that takes part, at its CB, in residue order, for
  // the search of the pairs within the radius.
  centres_.clear();
  centres_.nresidues = s.nresidues;
  centres_.residue_chain = s.residue_chain;
  for (std::size_t r = 0; r < n; ++r) {
    if (type_[r] < 0) continue;
    // Residues left out have no centre, so centre and residue indices differ: if residues 0 and 2
    // take part, centre 1 is residue 2. The visitor below maps back through atom_residue.
    centres_.atom_residue.push_back(static_cast<int>(r));
    centres_.atom_xyz.push_back(cb_[r]);
  }
  centres_.natoms = static_cast<int>(centres_.atom_residue.size());
  // The visitor ignores the type, so one value does for all centres.
  centres_.atom_type.assign(static_cast<std::size_t>(centres_.natoms), 0);

  neighbours_.assign(n, 0);
  std::vector<TermItem>& orientation = items_[term_index(Term::Orientation)];
  // The search finds every pair whose squared distance is below the radius
  // squared, in pair order; the distance itself is taken as the plain code
  // takes it, so the same pairs pass.
  search_.for_each_pair(centres_, PairRule{1, BurialRadius}, [&](int i, int j, double, int) {
    const auto ri = static_cast<std::size_t>(centres_.atom_residue[i]);
    const auto rj = static_cast<std::size_t>(centres_.atom_residue[j]);
    const double d = point_distance(cb_[ri], cb_[rj]);
    if (d < BurialRadius) {
      // Neighbours count whatever their chain or separation; those conditions hold for the
      // orientation items alone.
      ++neighbours_[ri];
      ++neighbours_[rj];
    }
    // The difference is unsigned, so it relies on ri < rj: centres are in residue order and the
    // search must give i before j.
    const bool apart = s.residue_chain[ri] != s.residue_chain[rj] || rj - ri >= OrientationMinSeparation;
    const int bin = orientation_distance_bin(d);
    if (!apart || bin < 0 || !(d > 0)) return;
    const Point r = unit_from(cb_[ri], cb_[rj], d);
    const Point ui = unit_from(ca_[ri], cb_[ri], point_distance(ca_[ri], cb_[ri]));
    const Point uj = unit_from(ca_[rj], cb_[rj], point_distance(ca_[rj], cb_[rj]));
    // Cosines of the angles between each CA to CB direction and the line to the other residue. r
    // runs from i to j, hence the minus for j: both are 1 when the side chains point at each
    // other.
    const int ai = orientation_angle_bin(dot(ui, r)), aj = orientation_angle_bin(-dot(uj, r));
    orientation.push_back({static_cast<std::uint32_t>(orientation_cell(type_[ri], type_[rj], bin, ai, aj)),
                           static_cast<int>(ri), static_cast<int>(rj)});
  });

  std::vector<TermItem>& burial = items_[term_index(Term::Burial)];
  std::vector<TermItem>& local = items_[term_index(Term::Local)];
  for (std::size_t r = 0; r < n; ++r) {
    if (type_[r] < 0) continue;
    // Needs the finished neighbour counts, so it comes after the search. The last level takes in
    // every higher count, and a residue without neighbours still gives an item at level 0.
    const int level = neighbours_[r] < BurialCap ? neighbours_[r] : BurialCap;
    burial.push_back({static_cast<std::uint32_t>(burial_cell(type_[r], level)), static_cast<int>(r), static_cast<int>(r)});
    // The offset k is in residue indices, not the numbers written in the file, and is part of the
    // cell, so each offset has its own counts.
    for (int k = 1; k <= LocalOffsets && r + static_cast<std::size_t>(k) < n; ++k) {
      const std::size_t q = r + static_cast<std::size_t>(k);
      if (type_[q] < 0 || s.residue_chain[q] != s.residue_chain[r]) continue;
      const int bin = distance_bin(point_distance(cb_[r], cb_[q]));
      if (bin < 0) continue;
      local.push_back({static_cast<std::uint32_t>(local_cell(k, type_[r], type_[q], bin)), static_cast<int>(r),
                       static_cast<int>(q)});
    }
  }
}

// Adds to `counts` without clearing it, which lets a caller accumulate over structures.
void count_items(const TermGeometry& geometry, TermCounts& counts) {
  for (int t = 0; t < TermCount; ++t) {
    const Term term = static_cast<Term>(t);
    std::vector<std::uint64_t>& cells = counts.of(term);
    for (const TermItem& item : geometry.items(term)) ++cells[item.cell];
  }
  // Orientation pairs count both ways round: [j][i][d][c_j][c_i] too.
  std::vector<std::uint64_t>& orientation = counts.of(Term::Orientation);
  for (const TermItem& item : geometry.items(Term::Orientation)) {
    constexpr std::uint32_t Angles = OrientationAngleBins * OrientationAngleBins;
    const std::uint32_t angle_j = item.cell % OrientationAngleBins;
    const std::uint32_t angle_i = item.cell / OrientationAngleBins % OrientationAngleBins;
    // Undoes the packing of orientation_cell. Row 499 gives d = 3 and types = 62, so type_i = 3
    // and type_j = 2; the swapped item then falls in row (2 * 20 + 3) * 8 + 3 = 347.
    const std::uint32_t row = item.cell / Angles;  // (type_i * 20 + type_j) * 8 + d
    const std::uint32_t d = row % OrientationDistanceBins;
    const std::uint32_t types = row / OrientationDistanceBins;
    const std::uint32_t type_i = types / ResidueCount, type_j = types % ResidueCount;
    // When both types and both angles are equal the swapped cell is the same one, and the pair
    // adds 2 to it.
    ++orientation[orientation_cell(static_cast<int>(type_j), static_cast<int>(type_i), static_cast<int>(d),
                                   static_cast<int>(angle_j), static_cast<int>(angle_i))];
  }
}


}  // namespace pairscore
