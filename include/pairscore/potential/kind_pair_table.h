#pragma once
#include <cstddef>

#include "pairscore/io/page_array.h"
#include "pairscore/potential/distance_bins.h"

namespace pairscore {

// A value for each ordered pair of atom kinds and each distance bin, laid out
// [first kind][second kind][bin] for `kinds` kinds: the counts of a pair-count
// file, the counter's tallies and the energies all use it.
template <typename T>
class KindPairTable {
 public:
  KindPairTable() = default;
  explicit KindPairTable(int kinds) { reset(kinds); }

  // All zeros, for `kinds` kinds.
  void reset(int kinds) {
    kinds_ = kinds;
    values.assign_zeros(static_cast<std::size_t>(kinds) * kinds * DistanceBinCount);
  }

  int kinds() const { return kinds_; }
  std::size_t offset(int i, int j, int b) const {
    return (static_cast<std::size_t>(i) * kinds_ + j) * DistanceBinCount + b;
  }
  T& at(int i, int j, int b) { return values[offset(i, j, b)]; }
  T at(int i, int j, int b) const { return values[offset(i, j, b)]; }

  PageArray<T> values;

 private:
  int kinds_ = 0;
};

}  // namespace pairscore
