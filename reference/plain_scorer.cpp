#include <cmath>
#include <cstdio>

#include "plain.h"

namespace pairscore::plain {

double score(const Structure& s, const KindMapTable& kinds, const PairPotentialTable& potential,
             int verbosity, const PotentialForm& form) {
  double total = 0.0;
  if (s.natoms == 0) return 0.0;
  for (int i = 0; i < s.natoms; ++i) {
    if (s.atom_type[i] < 0) continue;
    int kind_i = kinds.kind_of_type[s.atom_type[i]];
    for (int j = i + 1; j < s.natoms; ++j) {
      if (s.atom_residue[j] <= s.atom_residue[i]) continue;
      if (s.residue_chain[s.atom_residue[j]] == s.residue_chain[s.atom_residue[i]] &&
          s.atom_residue[j] - s.atom_residue[i] < form.min_separation)
        continue;
      if (s.atom_type[j] < 0) continue;
      int kind_j = kinds.kind_of_type[s.atom_type[j]];
      double dx = s.atom_xyz[j][0] - s.atom_xyz[i][0];
      double dy = s.atom_xyz[j][1] - s.atom_xyz[i][1];
      double dz = s.atom_xyz[j][2] - s.atom_xyz[i][2];
      double d = std::sqrt((dx * dx + dy * dy) + dz * dz);
      int b = d >= 15.0 || std::isnan(d) ? -1 : static_cast<int>(2 * d);
      if (b < 0 || b >= form.scored_bins()) continue;  // no bin, or beyond the form's cut-off
      if (verbosity > 0 && s.atom_residue[j] - s.atom_residue[i] > 1 && d < 2.0)
        std::fprintf(stderr, "warning! atoms %s-%s, %s-%s too close: %.1f\n",
                     s.residue_name[s.atom_residue[i]].c_str(), s.atom_name[i].c_str(),
                     s.residue_name[s.atom_residue[j]].c_str(), s.atom_name[j].c_str(), d);
      total += static_cast<double>(potential.at(kind_i, kind_j, b));
    }
  }
  return total;
}

}  // namespace pairscore::plain
