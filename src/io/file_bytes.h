#pragma once
#include <optional>
#include <string>

namespace pairscore {

// The whole content of a file, or nothing when it cannot be opened or read
// (a directory, a read error). Files are read once, front to back.
std::optional<std::string> read_file_bytes(const std::string& path);

}  // namespace pairscore
