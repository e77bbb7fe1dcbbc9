#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "potential/kind_map.h"
#include "potential/pair_potential.h"
#include "scoring/pair_search.h"
#include "scoring/structure.h"

namespace pairscore {

// Observed pair counts [kind of the earlier atom][kind of the later atom][bin],
// summed over structures: exactly the pairs that the scorer adds up.
class PairCounter {
 public:
  explicit PairCounter(const KindMapTable& kinds);

  void add(const StructureData& structure);

  int nkind() const { return nkind_; }
  std::uint64_t count(int i, int j, int b) const { return counts_[index(i, j, b)]; }
  // Pairs in bin b in which kind i takes part, as the earlier atom or the later.
  std::uint64_t reference_count(int i, int b) const;

  // Ordered kind pairs with counts in some bin but none in the reference bin:
  // pairscore gives them an energy of -inf there. With `pooled`, the two orders
  // of a pair are added first, as pairscore does unless told -nosym.
  int pairs_without_reference(bool pooled) const;

  // The counts as a loaded pair-count file would hold them.
  PairCountTable table() const;

  // The pair-count file text; throws std::runtime_error when a row would not
  // fit the reader's row buffer.
  std::string file_text() const;

 private:
  std::size_t index(int i, int j, int b) const {
    return (static_cast<std::size_t>(i) * nkind_ + j) * DistanceBinCount + b;
  }
  const KindMapTable& kinds_;
  int nkind_;
  std::vector<std::uint64_t> counts_;
  PairSearch search_;
};

}  // namespace pairscore
