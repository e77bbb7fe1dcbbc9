#pragma once
#include <string>
#include <string_view>

#include "pairscore/io/file_bytes.h"

namespace pairscore {

// True when the bytes begin with the gzip magic number.
bool is_gzip(std::string_view bytes);

// The bytes as a gzip file of one member.
std::string gzip(std::string_view bytes);

// Decompresses a gzip file (one member or several in a row) into `out`; false
// when the stream is damaged or ends early.
bool gunzip(std::string_view compressed, ByteBuffer& out);

}  // namespace pairscore
