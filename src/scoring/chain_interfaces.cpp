// Every pair of chains' interface, from one pass over the pairs of atoms.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pair_cells.h"
#include "pairscore/scoring/scorer.h"
#include "scorer_parts.h"

namespace pairscore {

namespace {

using Pair = ChainInterfaces::Pair;
constexpr std::size_t NoShare = std::numeric_limits<std::size_t>::max();

// The pairs of chains met and each residue's share in each, made as they
// are met.
class InterfaceSums {
 public:
  InterfaceSums(ChainInterfaces& result, int nresidues)
      : result_(result),
        pairs_(result.pairs, result.chains.size()),
        nresidues_(static_cast<std::uint64_t>(nresidues)),
        last_(static_cast<std::size_t>(nresidues)) {}

  Pair& pair(std::int64_t a, std::int64_t b) { return pairs_.at(a, b); }
  Pair* find(std::int64_t a, std::int64_t b) { return pairs_.find(a, b); }

  // The place of a residue's share in pair.residues, made when new (which
  // moves the others: their places hold, references do not).
  std::size_t share_at(Pair& pair, int residue) {
    const auto index = static_cast<std::uint64_t>(&pair - result_.pairs.data());
    LastShares& last = last_[static_cast<std::size_t>(residue)];
    for (int k = 0; k < Remembered; ++k)
      if (last.pair[k] == index) return last.at[k];
    const auto [at, added] = share_of_.try_emplace(index * nresidues_ + static_cast<std::uint64_t>(residue),
                                                   pair.residues.size());
    if (added) pair.residues.push_back({residue, 0.0, false});
    // Places beyond 32 bits are looked up each time.
    if (index < ~0u && at->second <= ~0u) {
      last.pair[last.next] = static_cast<std::uint32_t>(index);
      last.at[last.next] = static_cast<std::uint32_t>(at->second);
      last.next = (last.next + 1) % Remembered;
    }
    return at->second;
  }
  Pair::Residue& share(Pair& pair, int residue) { return pair.residues[share_at(pair, residue)]; }

  // The pairs ordered by their chains (the places of shares no longer hold).
  void sort() { pairs_.sort(); }

 private:
  // The shares a residue took last, a few of them: a residue where several
  // chains meet takes turns between their pairs as the search moves through
  // the atoms near it.
  static constexpr int Remembered = 4;
  struct LastShares {
    std::uint32_t pair[Remembered] = {~0u, ~0u, ~0u, ~0u};
    std::uint32_t at[Remembered] = {};
    int next = 0;
  };
  ChainInterfaces& result_;
  PairCells<Pair> pairs_;
  std::uint64_t nresidues_;
  std::unordered_map<std::uint64_t, std::size_t> share_of_;  // by pair * residues + residue
  std::vector<LastShares> last_;
};

// A residue's share carried through a run of pairs and put back after it:
// added to one addition after another, as in memory.
struct CarriedShare {
  std::size_t at = NoShare;
  double energy = 0;
  bool contact = false;

  void take(InterfaceSums& sums, Pair& pair, int residue) {
    at = sums.share_at(pair, residue);
    energy = pair.residues[at].energy;
    contact = false;
  }
  void put(Pair& pair) const {
    if (at == NoShare) return;
    pair.residues[at].energy = energy;
    if (contact) pair.residues[at].in_contact = true;
  }
};

// The number of bits that hold a kind-pair table's cell within one residue's
// range of cells, when the residues' numbers fit above them in an int
// (together with the largest row); 0 when they do not.
int residue_shift(const PairPotentialTable& energies, int nresidues) {
  const int row_cells = energies.kinds() * DistanceBinCount;
  if (row_cells == 0) return 0;
  int shift = 0;
  while ((1 << shift) < row_cells) ++shift;
  const std::int64_t largest_row = static_cast<std::int64_t>(row_cells) * (energies.kinds() - 1);
  const bool fits = largest_row + (static_cast<std::int64_t>(nresidues) << shift) <= std::numeric_limits<int>::max();
  return fits ? shift : 0;
}

// The pairs across chains with the later atom's residue in the high bits of
// the table cell the search gives: cell = row of the earlier atom's kind +
// (residue << shift) + column of the later atom's kind + bin, so that each
// pair comes with what it needs from one array read in order. The later
// atoms of one atom come by chain and, within a chain, by residue: the sums
// of a run of one other chain, and the two residues' shares, are carried in
// locals through it.
void add_pairs_by_cells(const Structure& s, const ScoringTables& tables, PairSearch& search, const PairRule& rule,
                        int shift, const std::vector<int>& chain_of_residue, InterfaceSums& sums) {
  const int scored_bins = tables.form.scored_bins();
  const int mask = (1 << shift) - 1;
  std::vector<int> rows(static_cast<std::size_t>(s.natoms)), columns(static_cast<std::size_t>(s.natoms));
  for (int k = 0; k < s.natoms; ++k) {
    const int kind = tables.kinds.kind_of_type[s.atom_type[k]];
    rows[static_cast<std::size_t>(k)] = static_cast<int>(tables.energies.offset(kind, 0, 0));
    columns[static_cast<std::size_t>(k)] = (s.atom_residue[k] << shift) + static_cast<int>(tables.energies.offset(0, kind, 0));
  }
  const float* energy = tables.energies.values.data();
  std::vector<float> entries;
  search.for_each_atom_cells(s, rule, rows.data(), columns.data(), [&](int i, int count, const int* cells) {
    const int row = rows[static_cast<std::size_t>(i)];
    const int ri = s.atom_residue[i];
    const int a = chain_of_residue[static_cast<std::size_t>(ri)];
    auto residue_of = [&](int h) { return (cells[h] - row) >> shift; };
    // The atom's entries first, loads independent of each other, as the
    // total takes them; then added run by run in the order of the pairs.
    entries.resize(static_cast<std::size_t>(count));
    for (int h = 0; h < count; ++h) entries[static_cast<std::size_t>(h)] = energy[row + ((cells[h] - row) & mask)];
    for (int h = 0; h < count;) {
      const int b = chain_of_residue[static_cast<std::size_t>(residue_of(h))];
      if (b == a) {
        ++h;
        continue;
      }
      Pair& pair = sums.pair(a, b);
      double pair_energy = pair.energy;
      long long contacts = 0, scored = 0;
      CarriedShare mine, theirs;
      int other = -1;
      for (; h < count; ++h) {
        const int rj = residue_of(h);
        if (chain_of_residue[static_cast<std::size_t>(rj)] != b) break;
        const int bin = ((cells[h] - row) & mask) % DistanceBinCount;
        const bool contact = bin < ContactBins, counted = bin < scored_bins;
        if (!contact && !counted) continue;
        if (mine.at == NoShare) mine.take(sums, pair, ri);
        if (rj != other) {
          theirs.put(pair);
          theirs.take(sums, pair, rj);
          other = rj;
        }
        if (contact) {
          ++contacts;
          mine.contact = theirs.contact = true;
        }
        if (!counted) continue;
        const auto entry = static_cast<double>(entries[static_cast<std::size_t>(h)]);
        pair_energy += entry;
        ++scored;
        mine.energy += 0.5 * entry;
        theirs.energy += 0.5 * entry;
      }
      pair.energy = pair_energy;
      pair.contacts += contacts;
      pair.scored_pairs += scored;
      mine.put(pair);
      theirs.put(pair);
    }
  });
}

// The same pairs one by one, for structures of more residues than the cells hold.
void add_pairs_one_by_one(const Structure& s, const ScoringTables& tables, PairSearch& search, const PairRule& rule,
                          const std::vector<int>& chain_of_residue, InterfaceSums& sums) {
  const int scored_bins = tables.form.scored_bins();
  search.for_each_pair(s, rule, [&](int i, int j, double d, int bin) {
    const int ri = s.atom_residue[i], rj = s.atom_residue[j];
    const int a = chain_of_residue[static_cast<std::size_t>(ri)];
    const int b = chain_of_residue[static_cast<std::size_t>(rj)];
    if (a == b) return;
    Pair& pair = sums.pair(a, b);
    if (d < ContactDistance) {
      ++pair.contacts;
      sums.share(pair, ri).in_contact = true;
      sums.share(pair, rj).in_contact = true;
    }
    if (bin >= scored_bins) return;
    const double entry = pair_entry(s, tables, i, j, bin);
    pair.energy += entry;
    ++pair.scored_pairs;
    sums.share(pair, ri).energy += 0.5 * entry;
    sums.share(pair, rj).energy += 0.5 * entry;
  });
}

}  // namespace

ChainInterfaces Scorer::chain_interfaces(const Structure& s, const ScoringTables& tables) {
  ChainIndex index = index_chains(s);
  ChainInterfaces result;
  result.chains = std::move(index.chains);
  result.chain_of_residue = std::move(index.of_residue);
  result.chain_residues.resize(result.chains.size());
  for (int r = 0; r < s.nresidues; ++r)
    result.chain_residues[static_cast<std::size_t>(result.chain_of_residue[static_cast<std::size_t>(r)])].push_back(r);
  InterfaceSums sums(result, s.nresidues);
  // Far enough for the contacts too; beyond the form's cut-off the entries are
  // 0. Pairs within a chain are never wanted: those of one run of it need not
  // be found.
  const PairRule rule{tables.form.min_separation, std::max(tables.form.max_distance, ContactDistance), true};
  if (const int shift = residue_shift(tables.energies, s.nresidues); shift > 0)
    add_pairs_by_cells(s, tables, work_->search, rule, shift, result.chain_of_residue, sums);
  else
    add_pairs_one_by_one(s, tables, work_->search, rule, result.chain_of_residue, sums);
  // Of the terms, the orientation pairs across two chains, as in interface().
  for_each_term_item(s, tables, work_->terms, [&](Term term, const TermItem& item, double entry) {
    const std::int64_t a = result.chain_of_residue[static_cast<std::size_t>(item.first)];
    const std::int64_t b = result.chain_of_residue[static_cast<std::size_t>(item.second)];
    if (term != Term::Orientation || a == b) return;
    Pair* pair = sums.find(a, b);
    if (!pair) return;  // no atom pair within reach: no interface row either
    pair->energy += entry;
    sums.share(*pair, item.first).energy += 0.5 * entry;
    sums.share(*pair, item.second).energy += 0.5 * entry;
  });
  // Only the pairs of chains with a scored pair between them, as chain_energies finds them.
  sums.sort();
  std::erase_if(result.pairs, [](const Pair& pair) { return pair.scored_pairs == 0; });
  for (Pair& pair : result.pairs) {
    std::sort(pair.residues.begin(), pair.residues.end(),
              [](const Pair::Residue& x, const Pair::Residue& y) { return x.residue < y.residue; });
    for (const Pair::Residue& residue : pair.residues) {
      if (!residue.in_contact) continue;
      const bool side_a = result.chain_of_residue[static_cast<std::size_t>(residue.residue)] == pair.a;
      ++(side_a ? pair.residues_a : pair.residues_b);
    }
  }
  return result;
}

}  // namespace pairscore
