// The residue-level terms written straight from their definitions: every
// residue's atoms looked through for its CA, CB, N and C, and every pair of
// residues with a square root.
#include <cmath>

#include "plain.h"

namespace pairscore::plain {

namespace {

// A residue as the terms see it. type stays -1 unless residues_of finds a usable CA and CB, and
// every term leaves such residues out.
struct Residue {
  int type = -1;
  double ca[3] = {0, 0, 0}, cb[3] = {0, 0, 0};
};

bool finite3(const std::array<double, 3>& p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

double distance(const double* a, const double* b) {
  double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
  return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

// Gives one entry per residue, at the residue's own number. Unusable residues keep their place,
// because term_sums takes separations from the indices and looks up chains by them.
std::vector<Residue> residues_of(const Structure& s) {
  std::vector<Residue> residues(static_cast<std::size_t>(s.nresidues));
  for (int r = 0; r < s.nresidues; ++r) {
    // The first atom of each name the terms use.
    int n = -1, ca = -1, c = -1, cb = -1, type = -1;
    for (int a = 0; a < s.natoms; ++a) {
      if (s.atom_residue[a] != r) continue;
      // The atom type alone tells the residue type and the atom's position within the residue; the
      // tests below keep the first atom found for each position.
      const TypePlace place = TypePlaces[static_cast<std::size_t>(s.atom_type[a])];
      type = place.residue;
      if (place.position == 0 && n < 0) n = a;
      if (place.position == 1 && ca < 0) ca = a;
      if (place.position == 2 && c < 0) c = a;
      if (place.position == 4 && cb < 0) cb = a;
    }
    Residue& out = residues[static_cast<std::size_t>(r)];
    // Each continue in this loop leaves type at -1, which marks the residue as unusable.
    if (type < 0 || ca < 0 || !finite3(s.atom_xyz[ca])) continue;
    for (int k = 0; k < 3; ++k) out.ca[k] = s.atom_xyz[ca][k];
    // A CB from the file is preferred. Without a finite one, as in glycine, which has none, a
    // position is built from N, CA and C.
    if (cb >= 0 && finite3(s.atom_xyz[cb])) {
      for (int k = 0; k < 3; ++k) out.cb[k] = s.atom_xyz[cb][k];
    } else if (n >= 0 && c >= 0 && finite3(s.atom_xyz[n]) && finite3(s.atom_xyz[c])) {
      double b[3], cc[3], x[3];
      for (int k = 0; k < 3; ++k) {
        b[k] = s.atom_xyz[ca][k] - s.atom_xyz[n][k];
        cc[k] = s.atom_xyz[c][k] - s.atom_xyz[ca][k];
      }
      // x is the cross product of N to CA and CA to C, so it is perpendicular to the plane of the
      // three atoms and puts the built CB on one side of it.
      x[0] = b[1] * cc[2] - b[2] * cc[1];
      x[1] = b[2] * cc[0] - b[0] * cc[2];
      x[2] = b[0] * cc[1] - b[1] * cc[0];
      for (int k = 0; k < 3; ++k) out.cb[k] = -0.58273431 * x[k] + 0.56802827 * b[k] - 0.54067466 * cc[k] + out.ca[k];
      // Finite but very large coordinates can overflow in the products above.
      if (!(std::isfinite(out.cb[0]) && std::isfinite(out.cb[1]) && std::isfinite(out.cb[2]))) continue;
    } else {
      continue;
    }
    // The orientation term divides by this length, so it must not be zero; written this way, the
    // test refuses NaN as well.
    if (!(distance(out.ca, out.cb) > 0)) continue;
    // Set last, so that a type of 0 or more means both positions are filled in.
    out.type = type;
  }
  return residues;
}

// Sorts a cosine from -1 to 1 into four bins of width 0.5: 0.3 gives 2.6 and so bin 2. Exactly 1
// gives 4 and is brought back to 3, as are values that rounding pushes just outside the range.
int angle_bin(double c) {
  int bin = static_cast<int>(std::floor((c + 1) / 2 * 4));
  if (bin < 0) bin = 0;
  if (bin > 3) bin = 3;
  return bin;
}

}  // namespace

// sums holds burial, orientation and local in that order, which score_with_terms relies on. A term
// without a table keeps its 0.
std::array<double, TermCount> term_sums(const Structure& s, const TermTables& tables) {
  std::array<double, TermCount> sums{};
  const std::vector<Residue> residues = residues_of(s);
  const int n = s.nresidues;
  auto valid = [&](int r) { return residues[static_cast<std::size_t>(r)].type >= 0; };
  if (tables.has(Term::Burial))
    for (int i = 0; i < n; ++i) {
      if (!valid(i)) continue;
      int around = 0;
      for (int j = 0; j < n; ++j)
        if (j != i && valid(j) && distance(residues[i].cb, residues[j].cb) < 12.0) ++around;
      // Larger neighbour counts share the cell for 60.
      if (around > 60) around = 60;
      sums[0] += static_cast<double>(tables.of(Term::Burial)[burial_cell(residues[i].type, around)]);
    }
  if (tables.has(Term::Orientation))
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) {
        if (!valid(i) || !valid(j)) continue;
        // Within a chain the first partner of residue i is i + 3; between chains there is no
        // minimum.
        if (s.residue_chain[i] == s.residue_chain[j] && j - i < 3) continue;
        const Residue &a = residues[i], &b = residues[j];
        const double d = distance(a.cb, b.cb);
        // Excludes CBs at the same place, since the direction below is divided by d, and NaN.
        if (!(d < 12.0) || !(d > 0)) continue;
        // Ends at the last bin whose lower edge is not above d; bin 7 takes whatever lies beyond
        // its edge.
        int bin = 0;
        while (bin < 7 && d >= OrientationEdges[static_cast<std::size_t>(bin) + 1]) ++bin;
        double r[3], ui[3], uj[3];
        const double la = distance(a.ca, a.cb), lb = distance(b.ca, b.cb);
        for (int k = 0; k < 3; ++k) {
          r[k] = (b.cb[k] - a.cb[k]) / d;
          ui[k] = (a.cb[k] - a.ca[k]) / la;
          uj[k] = (b.cb[k] - b.ca[k]) / lb;
        }
        // Cosine between the CA to CB direction of i and the direction towards j. cj has its sign
        // turned because r points away from i, so either value is 1 when that residue points
        // straight at the other.
        const double ci = (ui[0] * r[0] + ui[1] * r[1]) + ui[2] * r[2];
        const double cj = -((uj[0] * r[0] + uj[1] * r[1]) + uj[2] * r[2]);
        sums[1] += static_cast<double>(
            tables.of(Term::Orientation)[orientation_cell(a.type, b.type, bin, angle_bin(ci), angle_bin(cj))]);
      }
  if (tables.has(Term::Local))
    for (int i = 0; i < n; ++i)
      for (int k = 1; k <= 4 && i + k < n; ++k) {
        const int j = i + k;
        // The four residues that follow by number may already belong to the next chain.
        if (!valid(i) || !valid(j) || s.residue_chain[i] != s.residue_chain[j]) continue;
        const double d = distance(residues[i].cb, residues[j].cb);
        // The cast to a half-unit bin below needs d under 15, and this form also turns NaN away;
        // 6.2 gives bin 12.
        if (!(d < 15.0)) continue;
        sums[2] += static_cast<double>(
            tables.of(Term::Local)[local_cell(k, residues[i].type, residues[j].type, static_cast<int>(2 * d))]);
      }
  return sums;
}

// Runs the pair score with verbosity 0, so no closeness warnings are written. The terms are added
// one at a time to the running total, because another grouping could round differently.
double score_with_terms(const Structure& s, const KindMapTable& kinds, const PairPotentialTable& potential,
                        const TermTables& tables, const PotentialForm& form) {
  double total = score(s, kinds, potential, 0, form);
  const std::array<double, TermCount> sums = term_sums(s, tables);
  for (int t = 0; t < TermCount; ++t)
    if (tables.has(static_cast<Term>(t))) total += sums[static_cast<std::size_t>(t)];
  return total;
}

}  // namespace pairscore::plain
