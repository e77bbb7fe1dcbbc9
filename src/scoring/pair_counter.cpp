/*
 * Counts atom pairs by the kinds of their two atoms and by distance bin, over as many structures
 * as are added, and writes the counts out as numbers or text. A pair is filed under the kind of
 * its earlier atom first, so (i, j) and (j, i) are separate cells, and readers that want unordered
 * pairs must add both. Counters filled separately can be merged, since counts simply add up.
 */
#include "pairscore/scoring/pair_counter.h"

#include <cstdio>
#include <stdexcept>

#include "pairscore/io/line_pieces.h"
#include "pair_search.h"
#include "pairscore/io/library_errors.h"

namespace pairscore {

PairCounter::PairCounter(const KindMapTable& kinds, int min_separation)
    : kinds_(kinds), min_separation_(min_separation), counts_(kinds.nkind), search_(std::make_unique<PairSearch>()) {}

// Defaulted here, where PairSearch is a complete type, as unique_ptr needs in order to delete it.
PairCounter::~PairCounter() = default;
PairCounter::PairCounter(PairCounter&&) noexcept = default;

void PairCounter::add(const Structure& s) {
  // Without kinds the table has no cell to count into.
  if (nkind() == 0) return;
  search_->for_each_pair(s, PairRule{min_separation_, CutoffDistance}, [&](int i, int j, double, int bin) {
    ++counts_.at(kinds_.kind_of_type[s.atom_type[i]], kinds_.kind_of_type[s.atom_type[j]], bin);
  });
}

void PairCounter::merge(const PairCounter& other) {
  if (other.nkind() != nkind() || other.min_separation_ != min_separation_)
    throw ArgumentError("PairCounter::merge: the counters count different kinds or separations");
  // Equal kind numbers give both tables the same layout, so cells match by position.
  for (std::size_t k = 0; k < counts_.values.size(); ++k) counts_.values[k] += other.counts_.values[k];
}

std::uint64_t PairCounter::reference_count(int i, int b) const {
  std::uint64_t total = 0;
  for (int j = 0; j < nkind(); ++j) {
    total += count(i, j, b);
    // The diagonal cell already holds both orders; adding it again would double it.
    if (j != i) total += count(j, i, b);
  }
  return total;
}

int PairCounter::pairs_without_reference(bool pooled) const {
  int pairs = 0;
  for (int i = 0; i < nkind(); ++i)
    for (int j = 0; j < nkind(); ++j) {
      // When pooled, (i, j) and (j, i) see the same sum, so two different kinds lacking a
      // reference add 2 to the result, not 1.
      auto at = [&](int b) { return count(i, j, b) + (pooled && i != j ? count(j, i, b) : 0); };
      bool any = false;
      for (int b = 0; b < DistanceBinCount; ++b) any = any || at(b) != 0;
      if (any && at(ReferenceBin) == 0) ++pairs;
    }
  return pairs;
}

PairCountTable PairCounter::table() const {
  PairCountTable table(nkind());
  for (std::size_t k = 0; k < counts_.values.size(); ++k) table.values[k] = static_cast<double>(counts_.values[k]);
  return table;
}

namespace {

void append_row(std::string& text, const std::vector<std::uint64_t>& values) {
  std::string row;
  char number[32];
  for (std::size_t k = 0; k < values.size(); ++k) {
    int length = std::snprintf(number, sizeof number, k == 0 ? "%llu" : " %llu",
                               static_cast<unsigned long long>(values[k]));
    row.append(number, static_cast<std::size_t>(length));
  }
  row += '\n';
  // The size includes the newline. Throwing before the append leaves text without a partial row.
  if (row.size() > RowBufferSize - 1)
    throw FormatLimitError("a row of " + std::to_string(row.size()) + " characters does not fit the " +
                             std::to_string(RowBufferSize - 1) + "-character rows of a pair-count file");
  text += row;
}

}  // namespace

std::string PairCounter::file_text() const {
  std::string text;
  std::vector<std::uint64_t> values(static_cast<std::size_t>(nkind()));
  char header[LineBufferSize];
  for (int b = 0; b < DistanceBinCount; ++b) {
    // Bins are 0.5 wide: b = 3 gives "bin 3: 1.5-2.0".
    std::snprintf(header, sizeof header, "bin %d: %.1f-%.1f\n", b, 0.5 * b, 0.5 * (b + 1));
    text += header;
    for (int i = 0; i < nkind(); ++i) {
      for (int j = 0; j < nkind(); ++j) values[static_cast<std::size_t>(j)] = count(i, j, b);
      append_row(text, values);
    }
  }
  text += "reference: pairs of each kind with all kinds, one row per bin\n";
  for (int b = 0; b < DistanceBinCount; ++b) {
    for (int i = 0; i < nkind(); ++i) values[static_cast<std::size_t>(i)] = reference_count(i, b);
    append_row(text, values);
  }
  return text;
}

}  // namespace pairscore
