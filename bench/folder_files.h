#pragma once
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace pairscore::bench {

// The files of a folder, in name order.
inline std::vector<std::string> files_in(const std::filesystem::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace pairscore::bench
