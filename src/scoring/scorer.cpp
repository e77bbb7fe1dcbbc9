#include "pairscore/scoring/scorer.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

#include "ordered_sum.h"
#include "pair_search.h"
#include "term_geometry.h"

namespace pairscore {

namespace {

constexpr double CloseContactDistance = 2.0;

// The table entry of the pair of atoms i and j at distance bin `bin`, widened to double.
double pair_entry(const Structure& s, const ScoringTables& tables, int i, int j, int bin) {
  return static_cast<double>(
      tables.energies.at(tables.kinds.kind_of_type[s.atom_type[i]], tables.kinds.kind_of_type[s.atom_type[j]], bin));
}

void warn_close_contacts(const Structure& s, int i, const PairHits& hits, const Log& log) {
  for (int h = 0; h < hits.count; ++h) {
    const int j = hits.atom[h];
    if (s.atom_residue[j] - s.atom_residue[i] <= 1 || !(hits.distance[h] < CloseContactDistance)) continue;
    log.write("warning! atoms %s-%s, %s-%s too close: %.1f\n", s.residue_name[s.atom_residue[i]].c_str(),
              s.atom_name[i].c_str(), s.residue_name[s.atom_residue[j]].c_str(), s.atom_name[j].c_str(),
              hits.distance[h]);
  }
}

}  // namespace

struct Scorer::Workspace {
  PairSearch search;
  std::vector<int> first_offset, second_offset;
  std::vector<float> entries;
  TermGeometry terms;
};

namespace {

// visit(term, item, entry) for every item of the terms the tables have, term
// by term in their order, each term's items in theirs.
template <typename Visit>
void for_each_term_item(const Structure& s, const ScoringTables& tables, TermGeometry& geometry, Visit&& visit) {
  if (!tables.terms) return;
  geometry.prepare(s);
  for (int t = 0; t < TermCount; ++t) {
    const Term term = static_cast<Term>(t);
    if (!tables.terms->has(term)) continue;
    const float* energy = tables.terms->of(term);
    for (const TermItem& item : geometry.items(term)) visit(term, item, static_cast<double>(energy[item.cell]));
  }
}

}  // namespace

Scorer::Scorer() : work_(std::make_unique<Workspace>()) {}
Scorer::~Scorer() = default;
Scorer::Scorer(Scorer&&) noexcept = default;
Scorer& Scorer::operator=(Scorer&&) noexcept = default;

double Scorer::score(const Structure& structure, const Potential& potential, const Log& log) {
  return score(structure, potential.tables(), log);
}

double Scorer::score(const Structure& s, const ScoringTables& tables, const Log& log) {
  return score_parts(s, tables, log).total;
}

ScoreParts Scorer::score_parts(const Structure& structure, const Potential& potential, const Log& log) {
  return score_parts(structure, potential.tables(), log);
}

ScoreParts Scorer::score_parts(const Structure& s, const ScoringTables& tables, const Log& log) {
  return score_split(s, tables, log, nullptr);
}

ResidueScore Scorer::residue_score(const Structure& structure, const Potential& potential) {
  return residue_score(structure, potential.tables());
}

ResidueScore Scorer::residue_score(const Structure& s, const ScoringTables& tables) {
  ResidueScore result;
  result.residues.assign(static_cast<std::size_t>(s.nresidues), 0.0);
  result.parts = score_split(s, tables, Log::quiet(), &result.residues);
  return result;
}

ScoreParts Scorer::score_split(const Structure& s, const ScoringTables& tables, const Log& log,
                               std::vector<double>* residues) {
  ScoreParts parts;
  parts.pair = pair_total(s, tables, log, residues);
  // Each term's entries one after another, and the terms added to the pair
  // total in their order; of a residue's split, a residue's burial is its
  // own and a pair of residues' entry goes half to each.
  for_each_term_item(s, tables, work_->terms, [&](Term term, const TermItem& item, double entry) {
    parts.terms[term_index(term)] += entry;
    if (!residues) return;
    if (term == Term::Burial) {
      (*residues)[static_cast<std::size_t>(item.first)] += entry;
      return;
    }
    (*residues)[static_cast<std::size_t>(item.first)] += 0.5 * entry;
    (*residues)[static_cast<std::size_t>(item.second)] += 0.5 * entry;
  });
  parts.total = parts.pair;
  for (int t = 0; t < TermCount; ++t)
    if (tables.terms && tables.terms->has(static_cast<Term>(t))) parts.total += parts.terms[static_cast<std::size_t>(t)];
  return parts;
}

double Scorer::pair_total(const Structure& s, const ScoringTables& tables, const Log& log,
                          std::vector<double>* residues) {
  const KindMapTable& kinds = tables.kinds;
  const PairPotentialTable& energies = tables.energies;
  const PairRule rule{tables.form.min_separation, tables.form.max_distance};
  std::vector<int>& first_offset_ = work_->first_offset;
  std::vector<int>& second_offset_ = work_->second_offset;
  std::vector<float>& entries_ = work_->entries;
  PairSearch& search_ = work_->search;
  first_offset_.resize(static_cast<std::size_t>(s.natoms));
  second_offset_.resize(static_cast<std::size_t>(s.natoms));
  entries_.resize(static_cast<std::size_t>(s.natoms));
  for (int a = 0; a < s.natoms; ++a) {
    const int kind = kinds.kind_of_type[s.atom_type[a]];
    first_offset_[a] = static_cast<int>(energies.offset(kind, 0, 0));
    second_offset_[a] = static_cast<int>(energies.offset(0, kind, 0));
  }
  const float* energy = energies.values.data();
  // The table look-ups for one atom's partners are independent of each other
  // and are all made before its entries are added, in pair order, as by one
  // addition after another.
  OrderedSum total;
  auto add_entries = [&](int count) { total.add(entries_.data(), count); };
  if (log.verbose() || residues) {
    // The warnings name the atoms, and the residue split needs their
    // residues, so the hits carry positions.
    search_.for_each_atom(s, rule, [&](int i, const PairHits& hits) {
      if (log.verbose()) warn_close_contacts(s, i, hits, log);
      for (int h = 0; h < hits.count; ++h)
        entries_[h] = energy[first_offset_[i] + second_offset_[hits.atom[h]] + hits.bin[h]];
      add_entries(hits.count);
      if (!residues) return;
      // Each pair half to the residue of each of its atoms, in pair order.
      const auto ri = static_cast<std::size_t>(s.atom_residue[i]);
      for (int h = 0; h < hits.count; ++h) {
        const double half = 0.5 * static_cast<double>(entries_[h]);
        (*residues)[ri] += half;
        (*residues)[static_cast<std::size_t>(s.atom_residue[hits.atom[h]])] += half;
      }
    });
  } else {
    // Quiet: the search gives each pair's table cell.
    search_.for_each_atom_cells(s, rule, first_offset_.data(), second_offset_.data(),
                                [&](int, int count, const int* cells) {
      for (int h = 0; h < count; ++h) entries_[h] = energy[cells[h]];
      add_entries(count);
    });
  }
  return total.value();
}

ChainEnergies Scorer::chain_energies(const Structure& structure, const Potential& potential) {
  return chain_energies(structure, potential.tables());
}

ChainEnergies Scorer::chain_energies(const Structure& s, const ScoringTables& tables) {
  ChainIndex index = index_chains(s);
  ChainEnergies split;
  split.chains = std::move(index.chains);
  const auto n = static_cast<std::uint64_t>(split.chains.size());
  // The cell of each pair of chains met, by a * n + b; consecutive pairs
  // mostly fall into one cell.
  std::unordered_map<std::uint64_t, std::size_t> cell_of;
  std::uint64_t last_key = std::numeric_limits<std::uint64_t>::max();
  std::size_t last_cell = 0;
  const PairRule rule{tables.form.min_separation, tables.form.max_distance};
  work_->search.for_each_pair(s, rule, [&](int i, int j, double, int bin) {
    std::int64_t a = index.of_residue[static_cast<std::size_t>(s.atom_residue[i])];
    std::int64_t b = index.of_residue[static_cast<std::size_t>(s.atom_residue[j])];
    if (a > b) std::swap(a, b);
    const std::uint64_t key = static_cast<std::uint64_t>(a) * n + static_cast<std::uint64_t>(b);
    if (key != last_key) {
      const auto [at, added] = cell_of.try_emplace(key, split.cells.size());
      if (added) split.cells.push_back({a, b});
      last_key = key;
      last_cell = at->second;
    }
    ChainEnergies::Cell& cell = split.cells[last_cell];
    cell.energy += pair_entry(s, tables, i, j, bin);
    ++cell.pairs;
  });
  // The terms after the pairs: a residue's burial and a pair's entry to the
  // cell of their chains.
  for_each_term_item(s, tables, work_->terms, [&](Term, const TermItem& item, double entry) {
    std::int64_t a = index.of_residue[static_cast<std::size_t>(item.first)];
    std::int64_t b = index.of_residue[static_cast<std::size_t>(item.second)];
    if (a > b) std::swap(a, b);
    const auto [at, added] =
        cell_of.try_emplace(static_cast<std::uint64_t>(a) * n + static_cast<std::uint64_t>(b), split.cells.size());
    if (added) split.cells.push_back({a, b});
    split.cells[at->second].energy += entry;
  });
  std::sort(split.cells.begin(), split.cells.end(), [](const ChainEnergies::Cell& x, const ChainEnergies::Cell& y) {
    return x.a != y.a ? x.a < y.a : x.b < y.b;
  });
  return split;
}

ResiduePairs Scorer::residue_pairs(const Structure& structure, const Potential& potential) {
  return residue_pairs(structure, potential.tables());
}

ResiduePairs Scorer::residue_pairs(const Structure& s, const ScoringTables& tables) {
  ResiduePairs result;
  const auto n = static_cast<std::uint64_t>(s.nresidues);
  // The cell of each pair of residues met, by a * residues + b; the pairs of
  // one atom mostly fall into a few cells.
  std::unordered_map<std::uint64_t, std::size_t> cell_of;
  auto cell = [&](int a, int b) -> ResiduePairs::Pair& {
    if (a > b) std::swap(a, b);
    const auto [at, added] =
        cell_of.try_emplace(static_cast<std::uint64_t>(a) * n + static_cast<std::uint64_t>(b), result.pairs.size());
    if (added) result.pairs.push_back({a, b});
    return result.pairs[at->second];
  };
  // Far enough for the contacts too; beyond the form's cut-off the entries are 0.
  const PairRule rule{tables.form.min_separation, std::max(tables.form.max_distance, ContactDistance)};
  const int scored_bins = tables.form.scored_bins();
  work_->search.for_each_pair(s, rule, [&](int i, int j, double d, int bin) {
    const bool scored = bin < scored_bins;
    if (!scored && !(d < ContactDistance)) return;
    ResiduePairs::Pair& pair = cell(s.atom_residue[i], s.atom_residue[j]);
    if (scored) pair.energy += pair_entry(s, tables, i, j, bin);
    if (d < ContactDistance) ++pair.contacts;
  });
  for_each_term_item(s, tables, work_->terms,
                     [&](Term, const TermItem& item, double entry) { cell(item.first, item.second).energy += entry; });
  std::sort(result.pairs.begin(), result.pairs.end(), [](const ResiduePairs::Pair& x, const ResiduePairs::Pair& y) {
    return x.a != y.a ? x.a < y.a : x.b < y.b;
  });
  return result;
}

ChainInterfaces Scorer::chain_interfaces(const Structure& structure, const Potential& potential) {
  return chain_interfaces(structure, potential.tables());
}

ChainInterfaces Scorer::chain_interfaces(const Structure& s, const ScoringTables& tables) {
  ChainIndex index = index_chains(s);
  ChainInterfaces result;
  result.chains = std::move(index.chains);
  result.chain_of_residue = std::move(index.of_residue);
  result.chain_residues.resize(result.chains.size());
  for (int r = 0; r < s.nresidues; ++r)
    result.chain_residues[static_cast<std::size_t>(result.chain_of_residue[static_cast<std::size_t>(r)])].push_back(r);
  const auto nchains = static_cast<std::uint64_t>(result.chains.size());
  const auto nresidues = static_cast<std::uint64_t>(s.nresidues);
  using Pair = ChainInterfaces::Pair;
  // Each pair of chains met, by a * chains + b, and each residue's share in
  // it, by pair * residues + residue.
  std::unordered_map<std::uint64_t, std::size_t> pair_of, share_of;
  std::uint64_t last_key = std::numeric_limits<std::uint64_t>::max();
  std::size_t last_pair = 0;
  auto share = [&](std::size_t pair, int residue) -> Pair::Residue& {
    std::vector<Pair::Residue>& residues = result.pairs[pair].residues;
    const auto [at, added] = share_of.try_emplace(pair * nresidues + static_cast<std::uint64_t>(residue), residues.size());
    if (added) residues.push_back({residue, 0.0, false});
    return residues[at->second];
  };
  // Far enough for the contacts too; beyond the form's cut-off the entries are 0.
  const PairRule rule{tables.form.min_separation, std::max(tables.form.max_distance, ContactDistance)};
  const int scored_bins = tables.form.scored_bins();
  work_->search.for_each_pair(s, rule, [&](int i, int j, double d, int bin) {
    const int ri = s.atom_residue[i], rj = s.atom_residue[j];
    std::int64_t a = result.chain_of_residue[static_cast<std::size_t>(ri)];
    std::int64_t b = result.chain_of_residue[static_cast<std::size_t>(rj)];
    if (a == b) return;
    if (a > b) std::swap(a, b);
    const std::uint64_t key = static_cast<std::uint64_t>(a) * nchains + static_cast<std::uint64_t>(b);
    if (key != last_key) {
      const auto [at, added] = pair_of.try_emplace(key, result.pairs.size());
      if (added) {
        result.pairs.emplace_back();
        result.pairs.back().a = a;
        result.pairs.back().b = b;
      }
      last_key = key;
      last_pair = at->second;
    }
    Pair& pair = result.pairs[last_pair];
    if (d < ContactDistance) {
      ++pair.contacts;
      share(last_pair, ri).in_contact = true;
      share(last_pair, rj).in_contact = true;
    }
    if (bin >= scored_bins) return;
    const double entry = pair_entry(s, tables, i, j, bin);
    pair.energy += entry;
    ++pair.scored_pairs;
    share(last_pair, ri).energy += 0.5 * entry;
    share(last_pair, rj).energy += 0.5 * entry;
  });
  // Of the terms, the orientation pairs across two chains, as in interface().
  for_each_term_item(s, tables, work_->terms, [&](Term term, const TermItem& item, double entry) {
    std::int64_t a = result.chain_of_residue[static_cast<std::size_t>(item.first)];
    std::int64_t b = result.chain_of_residue[static_cast<std::size_t>(item.second)];
    if (term != Term::Orientation || a == b) return;
    if (a > b) std::swap(a, b);
    const auto found = pair_of.find(static_cast<std::uint64_t>(a) * nchains + static_cast<std::uint64_t>(b));
    if (found == pair_of.end()) return;  // no atom pair within reach: no interface row either
    result.pairs[found->second].energy += entry;
    share(found->second, item.first).energy += 0.5 * entry;
    share(found->second, item.second).energy += 0.5 * entry;
  });
  // Only the pairs of chains with a scored pair between them, as chain_energies finds them.
  std::erase_if(result.pairs, [](const Pair& pair) { return pair.scored_pairs == 0; });
  std::sort(result.pairs.begin(), result.pairs.end(),
            [](const Pair& x, const Pair& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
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

InterfaceEnergy Scorer::interface(const Structure& structure, const Potential& potential,
                                  const std::vector<int>& side_of_residue) {
  return interface(structure, potential.tables(), side_of_residue);
}

InterfaceEnergy Scorer::interface(const Structure& s, const ScoringTables& tables,
                                  const std::vector<int>& side_of_residue) {
  InterfaceEnergy result;
  result.residue_energy.assign(static_cast<std::size_t>(s.nresidues), 0.0);
  result.in_contact.assign(static_cast<std::size_t>(s.nresidues), false);
  // Far enough for the contacts too; beyond the form's cut-off the entries are 0.
  const PairRule rule{tables.form.min_separation, std::max(tables.form.max_distance, ContactDistance)};
  const int scored_bins = tables.form.scored_bins();
  work_->search.for_each_pair(s, rule, [&](int i, int j, double d, int bin) {
    const auto ri = static_cast<std::size_t>(s.atom_residue[i]), rj = static_cast<std::size_t>(s.atom_residue[j]);
    const int side_i = side_of_residue[ri], side_j = side_of_residue[rj];
    if (side_i < 0 || side_j < 0 || side_i == side_j) return;
    if (d < ContactDistance) {
      ++result.contacts;
      result.in_contact[ri] = result.in_contact[rj] = true;
    }
    if (bin >= scored_bins) return;
    const double entry = pair_entry(s, tables, i, j, bin);
    result.energy += entry;
    ++result.scored_pairs;
    result.residue_energy[ri] += 0.5 * entry;
    result.residue_energy[rj] += 0.5 * entry;
  });
  // Of the terms, the orientation pairs across: burial belongs to one residue,
  // and local pairs lie within a chain.
  for_each_term_item(s, tables, work_->terms, [&](Term term, const TermItem& item, double entry) {
    const auto ri = static_cast<std::size_t>(item.first), rj = static_cast<std::size_t>(item.second);
    if (term != Term::Orientation || side_of_residue[ri] < 0 || side_of_residue[rj] < 0 ||
        side_of_residue[ri] == side_of_residue[rj])
      return;
    result.energy += entry;
    result.residue_energy[ri] += 0.5 * entry;
    result.residue_energy[rj] += 0.5 * entry;
  });
  for (int r = 0; r < s.nresidues; ++r) {
    if (!result.in_contact[static_cast<std::size_t>(r)]) continue;
    (side_of_residue[static_cast<std::size_t>(r)] == 0 ? result.residues_a : result.residues_b) += 1;
  }
  return result;
}

std::vector<double> Scorer::residue_energies(const Structure& structure, const Potential& potential) {
  return residue_energies(structure, potential.tables());
}

std::vector<double> Scorer::residue_energies(const Structure& s, const ScoringTables& tables) {
  return residue_score(s, tables).residues;
}

}  // namespace pairscore
