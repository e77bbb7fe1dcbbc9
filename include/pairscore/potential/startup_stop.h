#pragma once
#include <stdexcept>
#include <string>

namespace pairscore {

// A data file that makes scoring impossible. The message is the complete
// diagnostic line; the program writes it once and ends with status 1.
struct StartupStop : std::runtime_error {
  explicit StartupStop(const std::string& message, bool unreadable = false)
      : std::runtime_error(message), file_unreadable(unreadable) {}
  // The file could not be read at all (rather than read and found malformed).
  bool file_unreadable;
};

// "Warning, Fail to open file: <path>\n", the stop for a data file that cannot be read.
[[noreturn]] void stop_unreadable(const std::string& path);

}  // namespace pairscore
