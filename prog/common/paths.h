#pragma once
// The two parts of a file's path, as the tools name their outputs.
#include <string>

namespace pairscore {

// The folder part with its final '/', "" for a bare file name.
inline std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file name without its folder.
inline std::string file_name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace pairscore
