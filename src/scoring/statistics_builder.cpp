#include "pairscore/scoring/statistics_builder.h"

#include <algorithm>
#include <cmath>

#include "pair_search.h"
#include "term_geometry.h"

namespace pairscore {

struct StatisticsBuilder::Work {
  Work(const KindMapTable& kinds_, const PotentialForm& form_, const PairCounter& all, const TermCounts& all_terms)
      : kinds(kinds_),
        form(form_),
        energies_of(form_),
        term_totals(all_terms),
        totals(all.table()),
        own(kinds_.nkind),
        touched_pair(static_cast<std::size_t>(kinds_.nkind) * static_cast<std::size_t>(kinds_.nkind), false) {}

  const KindMapTable& kinds;
  PotentialForm form;
  PairEnergies energies_of;
  TermCounts term_totals;  // the whole set's counts of the form's terms
  TermGeometry term_geometry;
  PairCountTable totals;       // the whole set's counts, [i][j][bin]
  PairPotentialTable whole;    // the whole set's pooled energies
  PairPotentialTable working;  // the energies without the structure scored
  KindPairTable<std::uint32_t> own;        // the structure's own counts
  std::vector<bool> touched_pair;          // [i * nkind + j], i <= j: a pair it has
  std::vector<std::pair<int, int>> touched;
  struct Pair {
    int i, j, bin;
  };
  std::vector<Pair> pairs;  // the structure's pairs, in pair order
  PairSearch search;

  // The pooled energies of the pair (i, j), i <= j, from the whole set's
  // counts less the structure's own.
  void left_out_row(int i, int j, float* out) const {
    double counts[DistanceBinCount];
    for (int b = 0; b < DistanceBinCount; ++b) {
      double n = totals.at(i, j, b) + (i == j ? 0.0 : totals.at(j, i, b));
      n -= static_cast<double>(own.at(i, j, b)) + (i == j ? 0.0 : static_cast<double>(own.at(j, i, b)));
      counts[b] = n;
    }
    energies_of(counts, out);
  }
};

StatisticsBuilder::StatisticsBuilder(const KindMapTable& kinds, const PotentialForm& form, const PairCounter& all,
                                     const TermCounts& all_terms)
    : work_(std::make_unique<Work>(kinds, form, all, all_terms)) {
  build_pair_potential(work_->totals, true, work_->whole, form);
  work_->working = work_->whole;
}

StatisticsBuilder::~StatisticsBuilder() = default;

void StatisticsBuilder::add(const Structure& s) {
  Work& w = *work_;
  const int nkind = w.kinds.nkind;
  // The structure's pairs, as pairscore-count counts them and the scorer
  // adds them up (the form's cut-off aside, whose bins' energies are 0).
  w.pairs.clear();
  w.touched.clear();
  w.search.for_each_pair(s, PairRule{w.form.min_separation, CutoffDistance}, [&](int i, int j, double, int bin) {
    w.pairs.push_back({i, j, bin});
    const int ki = w.kinds.kind_of_type[s.atom_type[i]], kj = w.kinds.kind_of_type[s.atom_type[j]];
    ++w.own.at(ki, kj, bin);
    const auto key = static_cast<std::size_t>(std::min(ki, kj) * nkind + std::max(ki, kj));
    if (!w.touched_pair[key]) {
      w.touched_pair[key] = true;
      w.touched.emplace_back(std::min(ki, kj), std::max(ki, kj));
    }
  });
  // Only the pairs it has differ from the whole set's energies.
  for (const auto& [i, j] : w.touched) {
    w.left_out_row(i, j, &w.working.at(i, j, 0));
    std::copy(&w.working.at(i, j, 0), &w.working.at(i, j, 0) + DistanceBinCount, &w.working.at(j, i, 0));
  }
  // The total, one addition after another in pair order as the scorer's
  // ordered sum gives it, and each pair half to each of its residues.
  double total = 0;
  std::vector<double>& energies = last_residue_energies_;
  energies.assign(static_cast<std::size_t>(s.nresidues), 0.0);
  for (const Work::Pair& pair : w.pairs) {
    const double entry = static_cast<double>(w.working.at(w.kinds.kind_of_type[s.atom_type[pair.i]],
                                                          w.kinds.kind_of_type[s.atom_type[pair.j]], pair.bin));
    total += entry;
    energies[static_cast<std::size_t>(s.atom_residue[pair.i])] += 0.5 * entry;
    energies[static_cast<std::size_t>(s.atom_residue[pair.j])] += 0.5 * entry;
  }
  // The terms, from the whole set's counts less the structure's own, added
  // after the pairs as the scorer adds them (and split over the residues as it splits them).
  if (w.form.has_terms()) {
    w.term_geometry.prepare(s);
    TermCounts left = w.term_totals;
    TermCounts own;
    count_items(w.term_geometry, own);
    left.subtract(own);
    const TermTables tables = build_term_tables(left, w.form);
    std::array<double, TermCount> sums{};
    for (int t = 0; t < TermCount; ++t) {
      const Term term = static_cast<Term>(t);
      if (!tables.has(term)) continue;
      for (const TermItem& item : w.term_geometry.items(term)) {
        const double entry = static_cast<double>(tables.of(term)[item.cell]);
        sums[static_cast<std::size_t>(t)] += entry;
        if (term == Term::Burial) {
          energies[static_cast<std::size_t>(item.first)] += entry;
        } else {
          energies[static_cast<std::size_t>(item.first)] += 0.5 * entry;
          energies[static_cast<std::size_t>(item.second)] += 0.5 * entry;
        }
      }
    }
    for (int t = 0; t < TermCount; ++t)
      if (tables.has(static_cast<Term>(t))) total += sums[static_cast<std::size_t>(t)];
  }
  last_total_ = total;
  const std::vector<bool> scored = s.residues_with_atoms();
  const int residues_scored = s.residues_scored();
  for (int r = 0; r < s.nresidues; ++r) {
    if (!scored[static_cast<std::size_t>(r)]) continue;
    const int index = find_residue(s.residue_name[r]);
    if (index >= 0) residue_energies_[static_cast<std::size_t>(index)].push_back(energies[static_cast<std::size_t>(r)]);
  }
  if (residues_scored > 0) totals_.emplace_back(residues_scored, last_total_);
  ++structures_;
  // Back to the whole set.
  for (const auto& [i, j] : w.touched) {
    std::copy(&w.whole.at(i, j, 0), &w.whole.at(i, j, 0) + DistanceBinCount, &w.working.at(i, j, 0));
    std::copy(&w.whole.at(j, i, 0), &w.whole.at(j, i, 0) + DistanceBinCount, &w.working.at(j, i, 0));
    for (int b = 0; b < DistanceBinCount; ++b) w.own.at(i, j, b) = w.own.at(j, i, b) = 0;
    w.touched_pair[static_cast<std::size_t>(i * nkind + j)] = false;
  }
}

namespace {

// The sum of values in ascending order.
double sorted_sum(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  double sum = 0;
  for (double v : values) sum += v;
  return sum;
}

}  // namespace

ResidueStatistics StatisticsBuilder::finish(const std::string& counts_name, std::string_view counts_text) const {
  ResidueStatistics s;
  s.stamp(counts_name, counts_text);
  s.form = work_->form;
  s.structures = structures_;
  for (int r = 0; r < ResidueCount; ++r) {
    const std::vector<double>& e = residue_energies_[static_cast<std::size_t>(r)];
    ResidueStatistics::Residue& type = s.residues[static_cast<std::size_t>(r)];
    type.count = static_cast<long long>(e.size());
    if (e.empty()) continue;
    type.mean = sorted_sum(e) / static_cast<double>(e.size());
    std::vector<double> squares;
    for (double v : e) squares.push_back((v - type.mean) * (v - type.mean));
    type.sd = e.size() > 1 ? std::sqrt(sorted_sum(squares) / static_cast<double>(e.size() - 1)) : 0.0;
  }
  // The energy per residue e = total / N against x = 1 / N by least
  // squares: e = b + a x, the residuals' spread c (see ResidueStatistics).
  std::vector<std::pair<int, double>> totals = totals_;
  std::sort(totals.begin(), totals.end());
  const auto n = static_cast<double>(totals.size());
  if (!totals.empty()) {
    s.shortest = totals.front().first;
    s.longest = totals.back().first;
  }
  if (totals.size() >= 3) {
    std::vector<double> xs, es, xes, xxs, squares;
    for (const auto& [residues, total] : totals) {
      xs.push_back(1.0 / residues);
      es.push_back(total / residues);
    }
    const double mx = sorted_sum(xs) / n, me = sorted_sum(es) / n;
    for (std::size_t k = 0; k < xs.size(); ++k) {
      xes.push_back((xs[k] - mx) * (es[k] - me));
      xxs.push_back((xs[k] - mx) * (xs[k] - mx));
    }
    const double sxx = sorted_sum(xxs);
    s.total_intercept = sxx > 0 ? sorted_sum(xes) / sxx : 0.0;
    s.total_slope = me - s.total_intercept * mx;
    for (std::size_t k = 0; k < xs.size(); ++k) {
      const double residual = es[k] - (s.total_slope + s.total_intercept * xs[k]);
      squares.push_back(residual * residual);
    }
    s.total_spread = std::sqrt(sorted_sum(squares) / (n - 2));
  }
  return s;
}

}  // namespace pairscore
