#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "pairscore/io/file_bytes.h"

namespace pairscore {

// True when the bytes begin with the gzip magic number.
bool is_gzip(std::string_view bytes);

// The bytes as a gzip file of one member.
std::string gzip(std::string_view bytes);

// What became of decompressing.
enum class Inflated { Ok, Damaged, TooLarge };

// Decompresses a gzip file (one member or several in a row) into `out`:
// Damaged when the stream is damaged or ends early, TooLarge (and no further
// bytes inflated) when it holds more than `max_bytes`. Throws std::bad_alloc
// when there is no memory for the bytes.
Inflated gunzip(std::string_view compressed, ByteBuffer& out, std::uint64_t max_bytes = NoByteLimit);

}  // namespace pairscore
