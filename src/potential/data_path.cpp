#include "potential/data_path.h"

#include <cstdlib>

#include "potential/startup_stop.h"

namespace pairscore {

std::string data_path(const std::string& name) {
  const char* directory = std::getenv("DATADIR");
  if (directory == nullptr) return name;
  return std::string(directory) + "/" + name;
}

void stop_unreadable(const std::string& path) {
  throw StartupStop("Warning, Fail to open file: " + path + "\n");
}

}  // namespace pairscore
