#include "scoring/score_structure.h"

#include <cstdio>

#include "driver/settings.h"
#include "scoring/ordered_sum.h"
#include "scoring/pair_search.h"

namespace pairscore {

namespace {

constexpr double CloseContactDistance = 2.0;

void warn_close_contacts(const StructureData& s, int i, const PairHits& hits) {
  for (int h = 0; h < hits.count; ++h) {
    const int j = hits.atom[h];
    if (s.atom_residue[j] - s.atom_residue[i] <= 1 || !(hits.distance[h] < CloseContactDistance)) continue;
    std::fprintf(stderr, "warning! atoms %s-%s, %s-%s too close: %.1f\n", s.residue_name[s.atom_residue[i]].c_str(),
                 s.atom_name[i].c_str(), s.residue_name[s.atom_residue[j]].c_str(), s.atom_name[j].c_str(),
                 hits.distance[h]);
  }
}

}  // namespace

double score(const StructureData& s, const KindMapTable& kinds, const PairPotentialTable& potential,
             int verbosity) {
  // Reused, so that the working arrays are allocated once for a run.
  static PairSearch search;
  static std::vector<int> first_offset, second_offset;
  static std::vector<float> entries;
  first_offset.resize(static_cast<std::size_t>(s.natoms));
  second_offset.resize(static_cast<std::size_t>(s.natoms));
  entries.resize(static_cast<std::size_t>(s.natoms));
  for (int a = 0; a < s.natoms; ++a) {
    const int kind = kinds.kind_of_type[s.atom_type[a]];
    first_offset[a] = static_cast<int>(PairPotentialTable::offset(kind, 0, 0));
    second_offset[a] = static_cast<int>(PairPotentialTable::offset(0, kind, 0));
  }
  const float* energy = potential.energy.data();
  // The table look-ups for one atom's partners are independent of each other
  // and are all made before its entries are added, in pair order, as by one
  // addition after another.
  OrderedSum total;
  auto add_entries = [&](int count) { total.add(entries.data(), count); };
  if (verbosity > 0) {
    // The warnings name the atoms, so the hits carry positions.
    search.for_each_atom(s, [&](int i, const PairHits& hits) {
      warn_close_contacts(s, i, hits);
      for (int h = 0; h < hits.count; ++h)
        entries[h] = energy[first_offset[i] + second_offset[hits.atom[h]] + hits.bin[h]];
      add_entries(hits.count);
    });
  } else {
    // Quiet: the search gives each pair's table cell.
    search.for_each_atom_cells(s, first_offset.data(), second_offset.data(), [&](int, int count, const int* cells) {
      for (int h = 0; h < count; ++h) entries[h] = energy[cells[h]];
      add_entries(count);
    });
  }
  return total.value();
}

double score_structure() { return score(Structure, KindMap, PairPotential, Verbosity); }

}  // namespace pairscore
