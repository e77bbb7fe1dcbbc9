#pragma once
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "pairscore/potential/kind_map.h"
#include "pairscore/potential/potential_error.h"

namespace pairscore::bench {

// The kind map a training run counts with, when it and the training folder
// are there; else says what is missing, under the tool's name.
inline std::optional<KindMapTable> training_kind_map(const char* tool, const std::string& kinds_path,
                                                     const std::string& train_dir) {
  if (!std::filesystem::is_directory(train_dir)) {
    std::fprintf(stderr, "%s: cannot read %s (run from the repository root)\n", tool, train_dir.c_str());
    return std::nullopt;
  }
  try {
    return read_kind_map(kinds_path);
  } catch (const PotentialError& error) {
    std::fprintf(stderr, "%s: %s (run from the repository root)\n", tool, error.what());
    return std::nullopt;
  }
}

}  // namespace pairscore::bench
