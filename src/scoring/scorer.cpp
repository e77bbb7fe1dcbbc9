#include "pairscore/scoring/scorer.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "ordered_sum.h"
#include "pair_cells.h"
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
  PairCells<ChainEnergies::Cell> cells(split.cells, split.chains.size());
  auto chain_of = [&](int residue) { return index.of_residue[static_cast<std::size_t>(residue)]; };
  const PairRule rule{tables.form.min_separation, tables.form.max_distance};
  work_->search.for_each_pair(s, rule, [&](int i, int j, double, int bin) {
    ChainEnergies::Cell& cell = cells.at(chain_of(s.atom_residue[i]), chain_of(s.atom_residue[j]));
    cell.energy += pair_entry(s, tables, i, j, bin);
    ++cell.pairs;
  });
  // The terms after the pairs: a residue's burial and a pair's entry to the
  // cell of their chains.
  for_each_term_item(s, tables, work_->terms, [&](Term, const TermItem& item, double entry) {
    cells.at(chain_of(item.first), chain_of(item.second)).energy += entry;
  });
  cells.sort();
  return split;
}

ResiduePairs Scorer::residue_pairs(const Structure& structure, const Potential& potential) {
  return residue_pairs(structure, potential.tables());
}

ResiduePairs Scorer::residue_pairs(const Structure& s, const ScoringTables& tables) {
  ResiduePairs result;
  PairCells<ResiduePairs::Pair> cells(result.pairs, static_cast<std::uint64_t>(s.nresidues));
  // Far enough for the contacts too; beyond the form's cut-off the entries are 0.
  const PairRule rule{tables.form.min_separation, std::max(tables.form.max_distance, ContactDistance)};
  const int scored_bins = tables.form.scored_bins();
  work_->search.for_each_pair(s, rule, [&](int i, int j, double d, int bin) {
    const bool scored = bin < scored_bins;
    if (!scored && !(d < ContactDistance)) return;
    ResiduePairs::Pair& pair = cells.at(s.atom_residue[i], s.atom_residue[j]);
    if (scored) pair.energy += pair_entry(s, tables, i, j, bin);
    if (d < ContactDistance) ++pair.contacts;
  });
  for_each_term_item(s, tables, work_->terms,
                     [&](Term, const TermItem& item, double entry) { cells.at(item.first, item.second).energy += entry; });
  cells.sort();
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
  const auto nresidues = static_cast<std::uint64_t>(s.nresidues);
  using Pair = ChainInterfaces::Pair;
  // Each pair of chains met, and each residue's share in it, by pair *
  // residues + residue.
  PairCells<Pair> pairs(result.pairs, result.chains.size());
  std::unordered_map<std::uint64_t, std::size_t> share_of;
  auto share = [&](Pair& pair, int residue) -> Pair::Residue& {
    const auto index = static_cast<std::uint64_t>(&pair - result.pairs.data());
    const auto [at, added] = share_of.try_emplace(index * nresidues + static_cast<std::uint64_t>(residue),
                                                  pair.residues.size());
    if (added) pair.residues.push_back({residue, 0.0, false});
    return pair.residues[at->second];
  };
  // Far enough for the contacts too; beyond the form's cut-off the entries are 0.
  const PairRule rule{tables.form.min_separation, std::max(tables.form.max_distance, ContactDistance)};
  const int scored_bins = tables.form.scored_bins();
  work_->search.for_each_pair(s, rule, [&](int i, int j, double d, int bin) {
    const int ri = s.atom_residue[i], rj = s.atom_residue[j];
    const std::int64_t a = result.chain_of_residue[static_cast<std::size_t>(ri)];
    const std::int64_t b = result.chain_of_residue[static_cast<std::size_t>(rj)];
    if (a == b) return;
    Pair& pair = pairs.at(a, b);
    if (d < ContactDistance) {
      ++pair.contacts;
      share(pair, ri).in_contact = true;
      share(pair, rj).in_contact = true;
    }
    if (bin >= scored_bins) return;
    const double entry = pair_entry(s, tables, i, j, bin);
    pair.energy += entry;
    ++pair.scored_pairs;
    share(pair, ri).energy += 0.5 * entry;
    share(pair, rj).energy += 0.5 * entry;
  });
  // Of the terms, the orientation pairs across two chains, as in interface().
  for_each_term_item(s, tables, work_->terms, [&](Term term, const TermItem& item, double entry) {
    const std::int64_t a = result.chain_of_residue[static_cast<std::size_t>(item.first)];
    const std::int64_t b = result.chain_of_residue[static_cast<std::size_t>(item.second)];
    if (term != Term::Orientation || a == b) return;
    Pair* pair = pairs.find(a, b);
    if (!pair) return;  // no atom pair within reach: no interface row either
    pair->energy += entry;
    share(*pair, item.first).energy += 0.5 * entry;
    share(*pair, item.second).energy += 0.5 * entry;
  });
  // Only the pairs of chains with a scored pair between them, as chain_energies finds them.
  pairs.sort();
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
