#include "pairscore/scoring/scorer.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "ordered_sum.h"
#include "pair_cells.h"
#include "scorer_parts.h"

namespace pairscore {

namespace {

constexpr double CloseContactDistance = 2.0;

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

struct Scorer::PairSplit {
  PairSplit(ResiduePairs& result, int nresidues, int scored_bins)
      : cells(result.pairs, static_cast<std::uint64_t>(nresidues)), scored_bins(scored_bins) {}

  // One pair of atoms: its entry if its bin is scored, its contact if closer than ContactDistance.
  void add(int residue_i, int residue_j, double d, int bin, double entry) {
    const bool scored = bin < scored_bins;
    if (!scored && !(d < ContactDistance)) return;
    ResiduePairs::Pair& pair = cells.at(residue_i, residue_j);
    if (scored) pair.energy += entry;
    if (d < ContactDistance) ++pair.contacts;
  }

  PairCells<ResiduePairs::Pair> cells;
  int scored_bins;
};

Scorer::Scorer() : work_(std::make_unique<Workspace>()) {}
Scorer::~Scorer() = default;
Scorer::Scorer(Scorer&&) noexcept = default;
Scorer& Scorer::operator=(Scorer&&) noexcept = default;


double Scorer::score(const Structure& s, const ScoringTables& tables, const Log& log) {
  return score_parts(s, tables, log).total;
}


ScoreParts Scorer::score_parts(const Structure& s, const ScoringTables& tables, const Log& log) {
  return score_split(s, tables, log, nullptr);
}


ResidueScore Scorer::residue_score(const Structure& s, const ScoringTables& tables) {
  ResidueScore result;
  result.residues.assign(static_cast<std::size_t>(s.nresidues), 0.0);
  result.parts = score_split(s, tables, Log::quiet(), &result.residues);
  return result;
}


ResidueScore Scorer::residue_score(const Structure& s, const ScoringTables& tables, ResiduePairs& pairs) {
  // The residue pairs reach as far as the contacts; a shorter cut-off finds fewer pairs.
  if (tables.form.max_distance < ContactDistance) {
    pairs = residue_pairs(s, tables);
    return residue_score(s, tables);
  }
  ResidueScore result;
  result.residues.assign(static_cast<std::size_t>(s.nresidues), 0.0);
  pairs = ResiduePairs{};
  PairSplit split(pairs, s.nresidues, tables.form.scored_bins());
  result.parts = score_split(s, tables, Log::quiet(), &result.residues, &split);
  split.cells.sort();
  return result;
}

ScoreParts Scorer::score_split(const Structure& s, const ScoringTables& tables, const Log& log,
                               std::vector<double>* residues, PairSplit* pairs) {
  ScoreParts parts;
  parts.pair = pair_total(s, tables, log, residues, pairs);
  // Each term's entries one after another, and the terms added to the pair
  // total in their order; of a residue's split, a residue's burial is its
  // own and a pair of residues' entry goes half to each.
  for_each_term_item(s, tables, work_->terms, [&](Term term, const TermItem& item, double entry) {
    parts.terms[term_index(term)] += entry;
    if (pairs) pairs->cells.at(item.first, item.second).energy += entry;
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
                          std::vector<double>* residues, PairSplit* pairs) {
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
  if (log.verbose() || residues || pairs) {
    // The warnings name the atoms, and the residue split needs their
    // residues, so the hits carry positions.
    search_.for_each_atom(s, rule, [&](int i, const PairHits& hits) {
      if (log.verbose()) warn_close_contacts(s, i, hits, log);
      for (int h = 0; h < hits.count; ++h)
        entries_[h] = energy[first_offset_[i] + second_offset_[hits.atom[h]] + hits.bin[h]];
      add_entries(hits.count);
      if (pairs)
        for (int h = 0; h < hits.count; ++h)
          pairs->add(s.atom_residue[i], s.atom_residue[hits.atom[h]], hits.distance[h], hits.bin[h],
                     static_cast<double>(entries_[h]));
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


ResiduePairs Scorer::residue_pairs(const Structure& s, const ScoringTables& tables) {
  ResiduePairs result;
  PairSplit split(result, s.nresidues, tables.form.scored_bins());
  // Far enough for the contacts too; beyond the form's cut-off the entries are 0.
  const PairRule rule{tables.form.min_separation, std::max(tables.form.max_distance, ContactDistance)};
  work_->search.for_each_pair(s, rule, [&](int i, int j, double d, int bin) {
    split.add(s.atom_residue[i], s.atom_residue[j], d, bin, pair_entry(s, tables, i, j, bin));
  });
  for_each_term_item(s, tables, work_->terms, [&](Term, const TermItem& item, double entry) {
    split.cells.at(item.first, item.second).energy += entry;
  });
  split.cells.sort();
  return result;
}


InterfaceEnergy Scorer::interface(const Structure& s, const ScoringTables& tables,
                                  const std::vector<int>& side_of_residue) {
  InterfaceEnergy result;
  result.residue_energy.assign(static_cast<std::size_t>(s.nresidues), 0.0);
  result.in_contact.assign(static_cast<std::size_t>(s.nresidues), false);
  // Far enough for the contacts too; beyond the form's cut-off the entries
  // are 0. Where every run of a chain lies on one side (or on none), its
  // pairs never cross and need not be found.
  bool sides_follow_chains = true;
  for (int r = 1; r < s.nresidues && sides_follow_chains; ++r)
    sides_follow_chains = s.residue_chain[r] != s.residue_chain[r - 1] ||
                          side_of_residue[static_cast<std::size_t>(r)] == side_of_residue[static_cast<std::size_t>(r - 1)];
  const PairRule rule{tables.form.min_separation, std::max(tables.form.max_distance, ContactDistance),
                      sides_follow_chains};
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


}  // namespace pairscore
