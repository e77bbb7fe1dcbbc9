#pragma once
#include <string>
#include <string_view>

#include "pairscore/io/log.h"
#include "pairscore/potential/kind_map.h"
#include "pairscore/potential/kind_pair_table.h"
#include "pairscore/potential/potential_form.h"

namespace pairscore {

// Observed pair counts for the nkind kinds of a map, as read from a pair-count
// file (never pooled in place, so that the energies can be built either way).
using PairCountTable = KindPairTable<double>;

// Single-precision energies with room for every kind, MaxKinds x MaxKinds x 30:
// kinds the map does not define keep energy 0.
struct PairPotentialTable : KindPairTable<float> {
  PairPotentialTable() : KindPairTable<float>(MaxKinds) {}
};

// The energy of a count N in bin b: with e = (r_b / 14.75)^1.61 N_ref the
// expected count, -0.01 ln(N / e) capped at 0.1, and 0.1 for N = 0; with a
// pseudocount lambda, -0.01 ln((N + lambda e) / ((1 + lambda) e)) capped at
// 0.1, and 0.1 where N and e are both 0.
double pair_energy(double count, double reference_count, int bin, double pseudocount = 0);

// Reads a pair-count file ("kivex.1") for nkind kinds from its text; `path`
// names it in messages. Rows of the wrong length are reported to `log`;
// throws PotentialError when the file is malformed.
void parse_pair_counts(std::string_view bytes, const std::string& path, int nkind, PairCountTable& counts,
                       const Log& log = {});

// Energies from counts, with the two orders of each kind pair pooled or not,
// in the given form (its pseudocount, and 0 for the bins it does not score);
// eight at a time with AVX-512 where the processor has it: the same bits.
void build_pair_potential(const PairCountTable& counts, bool pooled, PairPotentialTable& potential,
                          const PotentialForm& form = {});

// The 30 single-precision energies of one kind pair from its 30 counts (the
// last the reference count), in a form: what the two functions above
// compute for each pair.
class PairEnergies {
 public:
  explicit PairEnergies(const PotentialForm& form);
  void operator()(const double* counts, float* out) const;

 private:
  PotentialForm form_;
  double scale_[DistanceBinCount];
};

// The same energies straight from a pair-count file's text, without a count
// table, when the file has the regular shape (each header with its ':', every
// row with nkind counts in range); false otherwise, having written nothing to
// any log (read it with parse_pair_counts then, for the diagnostics).
bool build_pair_potential_from_text(std::string_view bytes, int nkind, bool pooled, PairPotentialTable& potential,
                                    const PotentialForm& form = {});

}  // namespace pairscore
