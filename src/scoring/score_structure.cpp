#include "scoring/score_structure.h"

#include <cstdio>

#include "driver/settings.h"
#include "scoring/pair_search.h"

namespace pairscore {

namespace {
constexpr double CloseContactDistance = 2.0;
}

double score(const StructureData& s, const KindMapTable& kinds, const PairPotentialTable& potential,
             int verbosity) {
  // Reused, so that the working arrays are allocated once for a run.
  static PairSearch search;
  static std::vector<std::size_t> first_offset, second_offset;
  first_offset.resize(static_cast<std::size_t>(s.natoms));
  second_offset.resize(static_cast<std::size_t>(s.natoms));
  for (int a = 0; a < s.natoms; ++a) {
    const int kind = kinds.kind_of_type[s.atom_type[a]];
    first_offset[a] = PairPotentialTable::offset(kind, 0, 0);
    second_offset[a] = PairPotentialTable::offset(0, kind, 0);
  }
  const float* energy = potential.energy.data();
  double total = 0.0;
  search.for_each_pair(s, [&](int i, int j, double d, int bin) {
    if (verbosity > 0 && s.atom_residue[j] - s.atom_residue[i] > 1 && d < CloseContactDistance) {
      const std::string& res_i = s.residue_name[s.atom_residue[i]];
      const std::string& res_j = s.residue_name[s.atom_residue[j]];
      std::fprintf(stderr, "warning! atoms %s-%s, %s-%s too close: %.1f\n", res_i.c_str(), s.atom_name[i].c_str(),
                   res_j.c_str(), s.atom_name[j].c_str(), d);
    }
    total += static_cast<double>(energy[first_offset[i] + second_offset[j] + bin]);
  });
  return total;
}

double score_structure() { return score(Structure, KindMap, PairPotential, Verbosity); }

}  // namespace pairscore
