#include "pairscore/scoring/scorer.h"

#include "ordered_sum.h"
#include "pair_search.h"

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

std::vector<double> Scorer::residue_energies(const Structure& structure, const Potential& potential) {
  return residue_energies(structure, potential.tables());
}

std::vector<double> Scorer::residue_energies(const Structure& s, const ScoringTables& tables) {
  const KindMapTable& kinds = tables.kinds;
  const PairPotentialTable& energies = tables.energies;
  std::vector<double> result(static_cast<std::size_t>(s.nresidues), 0.0);
  const PairRule rule{tables.form.min_separation, tables.form.max_distance};
  work_->search.for_each_pair(s, rule, [&](int i, int j, double, int bin) {
    const double half =
        0.5 * static_cast<double>(energies.at(kinds.kind_of_type[s.atom_type[i]], kinds.kind_of_type[s.atom_type[j]], bin));
    result[s.atom_residue[i]] += half;
    result[s.atom_residue[j]] += half;
  });
  return result;
}

}  // namespace pairscore
