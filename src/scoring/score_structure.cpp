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
  static PairSearch search;  // reused so that its working arrays are allocated once
  double total = 0.0;
  search.for_each_pair(s, [&](int i, int j, double d, int bin) {
    if (verbosity > 0 && s.atom_residue[j] - s.atom_residue[i] > 1 && d < CloseContactDistance) {
      const std::string& res_i = s.residue_name[s.atom_residue[i]];
      const std::string& res_j = s.residue_name[s.atom_residue[j]];
      std::fprintf(stderr, "warning! atoms %s-%s, %s-%s too close: %.1f\n", res_i.c_str(), s.atom_name[i].c_str(),
                   res_j.c_str(), s.atom_name[j].c_str(), d);
    }
    total += static_cast<double>(
        potential.at(kinds.kind_of_type[s.atom_type[i]], kinds.kind_of_type[s.atom_type[j]], bin));
  });
  return total;
}

double score_structure() { return score(Structure, KindMap, PairPotential, Verbosity); }

}  // namespace pairscore
