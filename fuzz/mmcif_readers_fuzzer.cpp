// The two mmCIF readers on the same bytes: the reader that works straight
// from the bytes reads what gemmi's CIF document reads (every model, atom,
// residue and record, with and without aliases), or leaves the text to it.
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "mmcif_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Only texts the structure reader takes for mmCIF reach these readers.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!pairscore::looks_like_mmcif(text)) return 0;
  for (bool aliases : {false, true}) {
    const pairscore::testing::ReadersCompared compared = pairscore::testing::compare_mmcif_readers(text, aliases);
    FUZZ_CHECK(compared.agree());
  }
  return 0;
}
