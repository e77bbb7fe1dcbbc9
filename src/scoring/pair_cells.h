#pragma once
// The cells of a symmetric split of the energy (pairs of chains, pairs of
// residues): one for each pair a <= b met, made the first time, found by
// a * n + b. Consecutive atom pairs mostly fall into one cell, so the last
// one found is kept at hand.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pairscore {

// Cell: a type with members a and b (the two indices, a <= b) and whatever it
// adds up; the cells live in `cells`, in the order first met.
template <class Cell>
class PairCells {
 public:
  PairCells(std::vector<Cell>& cells, std::uint64_t n) : cells_(cells), n_(n) {}

  // The index in `cells` of the cell of a and b, in either order; made when new.
  std::size_t index_of(std::int64_t a, std::int64_t b) {
    if (a > b) std::swap(a, b);
    const std::uint64_t key = key_of(a, b);
    if (key != last_key_) {
      const auto [at, added] = index_.try_emplace(key, cells_.size());
      if (added) {
        Cell& cell = cells_.emplace_back();
        cell.a = static_cast<decltype(cell.a)>(a);
        cell.b = static_cast<decltype(cell.b)>(b);
      }
      last_key_ = key;
      last_index_ = at->second;
    }
    return last_index_;
  }
  Cell& at(std::int64_t a, std::int64_t b) { return cells_[index_of(a, b)]; }

  // The cell of a and b when it was met, else null; none is made.
  Cell* find(std::int64_t a, std::int64_t b) {
    if (a > b) std::swap(a, b);
    const auto found = index_.find(key_of(a, b));
    return found == index_.end() ? nullptr : &cells_[found->second];
  }

  // The cells ordered by a, then b (the indices given before no longer hold).
  void sort() {
    std::sort(cells_.begin(), cells_.end(),
              [](const Cell& x, const Cell& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
    index_.clear();
    last_key_ = std::numeric_limits<std::uint64_t>::max();
  }

 private:
  std::uint64_t key_of(std::int64_t a, std::int64_t b) const {
    return static_cast<std::uint64_t>(a) * n_ + static_cast<std::uint64_t>(b);
  }

  std::vector<Cell>& cells_;
  std::uint64_t n_;
  std::unordered_map<std::uint64_t, std::size_t> index_;
  std::uint64_t last_key_ = std::numeric_limits<std::uint64_t>::max();
  std::size_t last_index_ = 0;
};

}  // namespace pairscore
