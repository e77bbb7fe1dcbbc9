#include "pairscore/potential/data_path.h"

#include <cstdlib>

namespace pairscore {

std::string data_path(const std::string& name) {
  const char* directory = std::getenv("DATADIR");
  if (directory == nullptr) return name;
  return std::string(directory) + "/" + name;
}

}  // namespace pairscore
