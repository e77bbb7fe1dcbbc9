#pragma once
#include <cstdint>
#include <string_view>

namespace pairscore {

// A 64-bit hash of a file's bytes, the same on every processor: four lanes
// of 8-byte words multiplied and rotated, then mixed. Several gigabytes a
// second, so that checking that a few megabytes are what they were costs a
// fraction of reading them.
std::uint64_t content_hash(std::string_view bytes);

}  // namespace pairscore
