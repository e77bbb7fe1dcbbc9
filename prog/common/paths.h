#pragma once
// The parts of a file's path, as the tools name their outputs.
#include <unistd.h>

#include <climits>
#include <cstdlib>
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

// The path from the root: the file's resolved path when it exists, else the
// path as given below the current folder.
inline std::string absolute_path(const std::string& path) {
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    std::string out = resolved;
    std::free(resolved);
    return out;
  }
  if (!path.empty() && path.front() == '/') return path;
  char here[PATH_MAX];
  return ::getcwd(here, sizeof here) ? std::string(here) + "/" + path : path;
}

}  // namespace pairscore
