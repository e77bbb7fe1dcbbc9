/*
 * Reports a file that could not be opened by throwing a StartupStop that names its path.
 */
#include "pairscore/potential/startup_stop.h"

namespace pairscore {

void stop_unreadable(const std::string& path) {
  throw StartupStop("Warning, Fail to open file: " + path + "\n", true);
}

}  // namespace pairscore
