#pragma once
#include <gtest/gtest.h>

#include <string>

#include "driver/settings.h"

namespace pairscore::testing {

// Sets Verbosity for one test and restores it afterwards.
class VerbosityScope {
 public:
  explicit VerbosityScope(int level) : saved_(Verbosity) { Verbosity = level; }
  ~VerbosityScope() { Verbosity = saved_; }

 private:
  int saved_;
};

// Runs `body` and returns what it wrote to standard error.
template <typename Body>
std::string stderr_of(Body&& body) {
  ::testing::internal::CaptureStderr();
  body();
  return ::testing::internal::GetCapturedStderr();
}

}  // namespace pairscore::testing

#include <cstdio>

namespace pairscore::testing {

// One ATOM record in the fixed PDB columns.
inline std::string atom_line(const char* name, const char* residue, int number, double x, double y, double z,
                             char chain = 'A', char insertion = ' ', char altloc = ' ') {
  char line[100];
  std::snprintf(line, sizeof line, "ATOM  %5d %-4s%c%-3s %c%4d%c   %8.3f%8.3f%8.3f  1.00  0.00\n", 1,
                (std::string(" ") + name).c_str(), altloc, residue, chain, number, insertion, x, y, z);
  return line;
}

}  // namespace pairscore::testing
