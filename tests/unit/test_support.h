#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "io/processor.h"
#include "pairscore/io/log.h"

namespace pairscore {
// Kernel sets by name in test output.
inline std::ostream& operator<<(std::ostream& out, KernelSet kernels) { return out << kernel_set_name(kernels); }
}  // namespace pairscore

namespace pairscore::testing {

// A path of this process's own in the tests' temporary directory: the same
// test may run in two processes at once (ctest runs each test on its own and
// the whole binary again with other kernels).
inline std::string scratch_path(const std::string& name) {
  return ::testing::TempDir() + "/" + name + "." + std::to_string(::getpid());
}

// Diagnostics to standard error, verbose ones included.
inline const Log Verbose{stderr, 1};

// Runs `body` and returns what it wrote to standard error.
template <typename Body>
std::string stderr_of(Body&& body) {
  ::testing::internal::CaptureStderr();
  body();
  return ::testing::internal::GetCapturedStderr();
}

}  // namespace pairscore::testing
