#include "pairscore/scoring/statistics_builder.h"

#include <algorithm>
#include <cmath>

#include "pair_search.h"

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
  TermCounter term_counter;
  Scorer scorer;
  PairCountTable totals;       // the whole set's counts, [i][j][bin]
  PairPotentialTable whole;    // the whole set's pooled energies
  PairPotentialTable working;  // the energies without the structure scored
  KindPairTable<std::uint32_t> own;        // the structure's own counts
  std::vector<bool> touched_pair;          // [i * nkind + j], i <= j: a pair it has
  std::vector<std::pair<int, int>> touched;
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
  // The structure's own counts, as pairscore-count takes them.
  w.touched.clear();
  w.search.for_each_pair(s, PairRule{w.form.min_separation, CutoffDistance}, [&](int i, int j, double, int bin) {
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
  // The terms' energies from the whole set's counts less the structure's own.
  TermTables terms;
  if (w.form.has_terms()) {
    TermCounts left = w.term_totals;
    left.subtract(w.term_counter.counts_of(s));
    terms = build_term_tables(left, w.form);
  }
  // Scored as any structure is, with the potential derived without it.
  ResidueScore score = w.scorer.residue_score(s, {w.kinds, w.working, w.form, w.form.has_terms() ? &terms : nullptr});
  const double total = score.parts.total;
  last_residue_energies_ = std::move(score.residues);
  const std::vector<double>& energies = last_residue_energies_;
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

void StatisticsBuilder::merge(const StatisticsBuilder& other) {
  for (std::size_t t = 0; t < residue_energies_.size(); ++t)
    residue_energies_[t].insert(residue_energies_[t].end(), other.residue_energies_[t].begin(),
                                other.residue_energies_[t].end());
  totals_.insert(totals_.end(), other.totals_.begin(), other.totals_.end());
  structures_ += other.structures_;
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

ResidueStatistics StatisticsBuilder::finish(const std::string& counts_name, std::string_view counts_text,
                                            std::string* note) const {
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
  if (totals.empty()) return s;
  s.shortest = totals.front().first;
  s.longest = totals.back().first;
  std::vector<double> xs, es, squares;
  for (const auto& [residues, total] : totals) {
    xs.push_back(1.0 / residues);
    es.push_back(total / residues);
  }
  const double me = sorted_sum(es) / n;
  // Structures of one length (the models of one protein), or too few for a
  // line: no slope, the energy per residue b with its spread c. The mean of
  // equal x need not be that x in floating point, so the lengths decide.
  if (s.shortest == s.longest || totals.size() < 3) {
    s.total_intercept = 0;
    s.total_slope = me;
    for (double e : es) squares.push_back((e - me) * (e - me));
    s.total_spread = totals.size() > 1 ? std::sqrt(sorted_sum(squares) / (n - 1)) : 0.0;
    if (note)
      *note = s.shortest == s.longest
                  ? "the structures all have " + std::to_string(s.shortest) +
                        " residues scored: the totals' fit has no length slope, and their z-scores hold for that "
                        "length alone"
                  : "only " + std::to_string(totals.size()) + " structures: the totals' fit has no length slope";
    return s;
  }
  std::vector<double> xes, xxs;
  const double mx = sorted_sum(xs) / n;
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
  return s;
}

}  // namespace pairscore
