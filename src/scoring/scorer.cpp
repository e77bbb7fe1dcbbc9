#include "pairscore/scoring/scorer.h"

#include <algorithm>
#include <utility>

#include "ordered_sum.h"
#include "pair_search.h"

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
};

Scorer::Scorer() : work_(std::make_unique<Workspace>()) {}
Scorer::~Scorer() = default;
Scorer::Scorer(Scorer&&) noexcept = default;
Scorer& Scorer::operator=(Scorer&&) noexcept = default;

double Scorer::score(const Structure& structure, const Potential& potential, const Log& log) {
  return score(structure, potential.tables(), log);
}

double Scorer::score(const Structure& s, const ScoringTables& tables, const Log& log) {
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
  if (log.verbose()) {
    // The warnings name the atoms, so the hits carry positions.
    search_.for_each_atom(s, rule, [&](int i, const PairHits& hits) {
      warn_close_contacts(s, i, hits, log);
      for (int h = 0; h < hits.count; ++h)
        entries_[h] = energy[first_offset_[i] + second_offset_[hits.atom[h]] + hits.bin[h]];
      add_entries(hits.count);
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
  ChainEnergies split;
  std::vector<int> chain_of_residue(static_cast<std::size_t>(s.nresidues));
  for (int r = 0; r < s.nresidues; ++r) {
    int c = 0;
    while (c < split.size() && split.chains[static_cast<std::size_t>(c)] != s.residue_chain[r]) ++c;
    if (c == split.size()) split.chains.push_back(s.residue_chain[r]);
    chain_of_residue[static_cast<std::size_t>(r)] = c;
  }
  const int n = split.size();
  split.energy.assign(static_cast<std::size_t>(n * n), 0.0);
  split.pairs.assign(static_cast<std::size_t>(n * n), 0);
  const PairRule rule{tables.form.min_separation, tables.form.max_distance};
  work_->search.for_each_pair(s, rule, [&](int i, int j, double, int bin) {
    int a = chain_of_residue[static_cast<std::size_t>(s.atom_residue[i])];
    int b = chain_of_residue[static_cast<std::size_t>(s.atom_residue[j])];
    if (a > b) std::swap(a, b);
    const auto cell = static_cast<std::size_t>(a * n + b);
    split.energy[cell] += pair_entry(s, tables, i, j, bin);
    ++split.pairs[cell];
  });
  return split;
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
  std::vector<double> result(static_cast<std::size_t>(s.nresidues), 0.0);
  const PairRule rule{tables.form.min_separation, tables.form.max_distance};
  work_->search.for_each_pair(s, rule, [&](int i, int j, double, int bin) {
    const double half = 0.5 * pair_entry(s, tables, i, j, bin);
    result[s.atom_residue[i]] += half;
    result[s.atom_residue[j]] += half;
  });
  return result;
}

}  // namespace pairscore
