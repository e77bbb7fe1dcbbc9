#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pairscore/potential/kind_map.h"
#include "pairscore/potential/pair_potential.h"
#include "pairscore/structure/structure.h"

namespace pairscore {

class PairSearch;

// Observed pair counts [kind of the earlier atom][kind of the later atom][bin],
// summed over structures: exactly the pairs that the scorer adds up with a
// potential of this minimum separation, to 15 angstroms whatever its cut-off.
class PairCounter {
 public:
  explicit PairCounter(const KindMapTable& kinds, int min_separation = 1);
  ~PairCounter();
  PairCounter(PairCounter&&) noexcept;

  void add(const Structure& structure);
  // Adds the counts of another counter of the same kinds and separation (a
  // part of the set counted elsewhere, on another thread): whole numbers, so
  // the sums are those of one counter that read every structure.
  void merge(const PairCounter& other);

  int nkind() const { return counts_.kinds(); }
  std::uint64_t count(int i, int j, int b) const { return counts_.at(i, j, b); }
  // Pairs in bin b in which kind i takes part, as the earlier atom or the later.
  std::uint64_t reference_count(int i, int b) const;

  // Ordered kind pairs with counts in some bin but none in the reference bin:
  // pairscore gives them an energy of -inf there. With `pooled`, the two orders
  // of a pair are added first, as pairscore does unless told -nosym.
  int pairs_without_reference(bool pooled) const;

  // The counts as a loaded pair-count file would hold them.
  PairCountTable table() const;

  // The pair-count file text; throws FormatLimitError (a std::runtime_error)
  // when a row would not fit the reader's row buffer.
  std::string file_text() const;

 private:
  const KindMapTable& kinds_;
  int min_separation_;
  KindPairTable<std::uint64_t> counts_;
  std::unique_ptr<PairSearch> search_;
};

}  // namespace pairscore
