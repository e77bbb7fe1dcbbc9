#pragma once
#include <stdexcept>

namespace pairscore {

// A command line that cannot be run: bad options, an unreadable list, an
// output that would replace an input. The tools end with ExitStartupStop.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace pairscore
