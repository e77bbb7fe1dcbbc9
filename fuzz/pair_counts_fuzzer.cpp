// The pair-count file loader on arbitrary bytes, for 0 to 7 kinds (the first
// byte), and the potential built from what it accepts, pooled and not: from
// the count table, and straight from the text where that takes the file, the
// same bits.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz_support.h"
#include "pairscore/potential/pair_potential.h"
#include "pairscore/potential/potential_error.h"

using namespace pairscore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int nkind = data[0] % 8;
  static PairCountTable counts;
  static PairPotentialTable potential, from_text;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    parse_pair_counts(text, "kivex.1", nkind, counts);
  } catch (const PotentialError&) {
    return 0;
  }
  for (double count : counts.values) FUZZ_CHECK(count >= 0 && count <= 1e300 && !std::signbit(count));
  for (bool pooled : {true, false}) {
    build_pair_potential(counts, pooled, potential);
    const bool regular = build_pair_potential_from_text(text, nkind, pooled, from_text);
    for (int i = 0; i < nkind; ++i)
      for (int j = 0; j < nkind; ++j)
        for (int b = 0; b < DistanceBinCount; ++b) {
          const float e = potential.at(i, j, b);
          FUZZ_CHECK(!std::isnan(e) && e <= 0.1f);  // no NaN and no +inf; -inf is allowed
          if (regular) FUZZ_CHECK(std::memcmp(&e, &from_text.at(i, j, b), sizeof e) == 0);
        }
  }
  return 0;
}
