// The pair-count file loader on arbitrary bytes, for 0 to 7 kinds (the first
// byte), and the potential built from what it accepts, pooled and not.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "pairscore/potential/pair_potential.h"
#include "pairscore/potential/startup_stop.h"

using namespace pairscore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int nkind = data[0] % 8;
  static PairCountTable counts;
  static PairPotentialTable potential;
  try {
    parse_pair_counts(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), "kivex.1", nkind, counts);
  } catch (const StartupStop&) {
    return 0;
  }
  for (double count : counts.values) FUZZ_CHECK(count >= 0 && count <= 1e300 && !std::signbit(count));
  for (bool symmetrize : {true, false}) {
    build_pair_potential(counts, symmetrize, potential);
    for (int i = 0; i < nkind; ++i)
      for (int j = 0; j < nkind; ++j)
        for (int b = 0; b < DistanceBinCount; ++b) {
          const float e = potential.at(i, j, b);
          FUZZ_CHECK(!std::isnan(e) && e <= 0.1f);  // no NaN and no +inf; -inf is allowed
        }
  }
  return 0;
}
