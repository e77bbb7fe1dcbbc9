#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pairscore {

// A number of bytes as people write it: digits, with an optional fraction
// and an optional unit of K, M, G or T (powers of 1024, of either case, also
// written KiB, MB, ...) or B: "4294967296", "4G", "1.5GiB", "512M". Nothing for any
// other text or a size of 2^64 bytes or more.
std::optional<std::uint64_t> parse_byte_size(std::string_view text);

// The size as parse_byte_size reads it back, in the largest unit that
// divides it ("4G", "1536M", "1000").
std::string byte_size_text(std::uint64_t bytes);

}  // namespace pairscore
