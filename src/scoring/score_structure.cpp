#include "scoring/score_structure.h"

#include <cstdio>

#include "driver/settings.h"
#include "scoring/pair_search.h"

namespace pairscore {

namespace {

constexpr double CloseContactDistance = 2.0;

void warn_close_contacts(const StructureData& s, int i, const PairHits& hits) {
  for (int h = 0; h < hits.count; ++h) {
    const int j = hits.atom[h];
    if (hits.bin[h] < 0 || s.atom_residue[j] - s.atom_residue[i] <= 1 || !(hits.distance[h] < CloseContactDistance))
      continue;
    std::fprintf(stderr, "warning! atoms %s-%s, %s-%s too close: %.1f\n", s.residue_name[s.atom_residue[i]].c_str(),
                 s.atom_name[i].c_str(), s.residue_name[s.atom_residue[j]].c_str(), s.atom_name[j].c_str(),
                 hits.distance[h]);
  }
}

// entries[h] = energy[row + second_offset[atom[h]] + bin[h]], or +0.0 for a
// hit without a bin (there is none: it would leave the total unchanged).
// Branch-free, so that the loads of many hits are in flight at once.
void table_entries(const float* energy, int row, const int* second_offset, const PairHits& hits, float* entries) {
  for (int h = 0; h < hits.count; ++h) {
    const int bin = hits.bin[h];
    const float value = energy[row + second_offset[hits.atom[h]] + (bin < 0 ? 0 : bin)];
    entries[h] = bin >= 0 ? value : 0.0f;
  }
}

// Entries in pair order, adding each to the total: the plain order, used when
// close contacts are reported (their warnings come in pair order too).
double score_in_order(PairSearch& search, const StructureData& s, const float* energy,
                      const std::vector<int>& first_offset, const std::vector<int>& second_offset, int verbosity) {
  static std::vector<float> entries;
  entries.resize(static_cast<std::size_t>(s.natoms) + 16);
  double total = 0.0;
  search.for_each_atom(s, [&](int i, const PairHits& hits) {
    if (verbosity > 0) warn_close_contacts(s, i, hits);
    table_entries(energy, first_offset[i], second_offset.data(), hits, entries.data());
    for (int h = 0; h < hits.count; ++h) total += static_cast<double>(entries[h]);
  });
  return total;
}

// The same total, with the table look-ups made kind by kind: a chunk of
// atoms is searched in the order of their kinds, so that each row of the
// table (one per kind of the first atom) is read while it is in the cache;
// the entries are kept per atom and then added in pair order, exactly as in
// score_in_order.
double score_by_kind(PairSearch& search, const StructureData& s, const KindMapTable& kinds, const float* energy,
                     const std::vector<int>& first_offset, const std::vector<int>& second_offset) {
  constexpr int ChunkBlocks = 256;
  static std::vector<int> run_lo, run_hi, run_start, order, bucket, entry_count;
  static std::vector<std::size_t> entry_start;
  static std::vector<float> entries;
  search.prepare(s);
  const int n = search.searched_atoms();
  const int nblocks = search.blocks();
  auto kind_of = [&](int i) { return kinds.kind_of_type[s.atom_type[search.original(i)]]; };
  double total = 0.0;
  for (int chunk = 0; chunk < nblocks; chunk += ChunkBlocks) {
    const int chunk_end = std::min(nblocks, chunk + ChunkBlocks);
    run_lo.clear();
    run_hi.clear();
    run_start.clear();
    for (int block = chunk; block < chunk_end; ++block) {
      run_start.push_back(static_cast<int>(run_lo.size()));
      search.near_runs(block, run_lo, run_hi);
    }
    run_start.push_back(static_cast<int>(run_lo.size()));

    // The chunk's atoms ordered by kind (a stable counting sort).
    const int first = PairSearch::block_start(chunk), last = std::min(n, PairSearch::block_start(chunk_end));
    const int count = last - first;
    bucket.assign(MaxKinds + 1, 0);
    for (int i = first; i < last; ++i) ++bucket[kind_of(i) + 1];
    for (int k = 0; k < MaxKinds; ++k) bucket[k + 1] += bucket[k];
    order.resize(count);
    for (int i = first; i < last; ++i) order[bucket[kind_of(i)]++] = i;

    entries.clear();
    entry_start.resize(count);
    entry_count.resize(count);
    for (int i : order) {
      const int block = PairSearch::block_of(i) - chunk;
      const PairHits hits = search.hits(i, run_lo.data() + run_start[block], run_hi.data() + run_start[block],
                                        run_start[block + 1] - run_start[block]);
      const std::size_t at = entries.size();
      entries.resize(at + static_cast<std::size_t>(hits.count));
      table_entries(energy, first_offset[search.original(i)], second_offset.data(), hits, entries.data() + at);
      entry_start[i - first] = at;
      entry_count[i - first] = hits.count;
    }
    for (int k = 0; k < count; ++k) {
      const float* e = entries.data() + entry_start[k];
      for (int h = 0; h < entry_count[k]; ++h) total += static_cast<double>(e[h]);
    }
  }
  return total;
}

}  // namespace

double score(const StructureData& s, const KindMapTable& kinds, const PairPotentialTable& potential,
             int verbosity) {
  // Reused, so that the working arrays are allocated once for a run.
  static PairSearch search;
  static std::vector<int> first_offset, second_offset;
  first_offset.resize(static_cast<std::size_t>(s.natoms));
  second_offset.resize(static_cast<std::size_t>(s.natoms));
  for (int a = 0; a < s.natoms; ++a) {
    const int kind = kinds.kind_of_type[s.atom_type[a]];
    first_offset[a] = static_cast<int>(PairPotentialTable::offset(kind, 0, 0));
    second_offset[a] = static_cast<int>(PairPotentialTable::offset(0, kind, 0));
  }
  const float* energy = potential.energy.data();
  if (verbosity > 0) return score_in_order(search, s, energy, first_offset, second_offset, verbosity);
  return score_by_kind(search, s, kinds, energy, first_offset, second_offset);
}

double score_structure() { return score(Structure, KindMap, PairPotential, Verbosity); }

}  // namespace pairscore
