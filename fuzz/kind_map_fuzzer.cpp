// The atom-kind map loader on arbitrary bytes.
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "pairscore/potential/kind_map.h"
#include "pairscore/potential/potential_error.h"

using namespace pairscore;

// Parses each input into a fresh map, then requires a full kind count after a PotentialError, or
// counts and per-type kinds in range after success.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KindMapTable map;
  try {
    // Odd sizes parse at verbosity 1, even ones at 0.
    parse_kind_map(std::string_view(reinterpret_cast<const char*>(data), size), "amino.dat", map, fuzz::log_at(size % 2));
  } catch (const PotentialError&) {
    FUZZ_CHECK(map.nkind == MaxKinds);  // the only stop is a 168th kind
    return 0;
  }
  FUZZ_CHECK(map.nkind >= 0 && map.nkind <= MaxKinds);
  FUZZ_CHECK(map.npolar >= 0 && map.npolar <= map.nkind);
  // With nkind 0 the bound becomes 1, so every type must hold kind 0.
  for (int t = 0; t < AtomTypeCount; ++t)
    FUZZ_CHECK(map.kind_of_type[t] >= 0 && map.kind_of_type[t] < (map.nkind > 0 ? map.nkind : 1));
  return 0;
}
