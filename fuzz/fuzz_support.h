#pragma once
#include <cstdio>
#include <cstdlib>

#include "pairscore/io/log.h"

namespace pairscore::fuzz {

// Diagnostics at the given verbosity. (tools/fuzz.sh runs the targets with
// -close_fd_mask=2, so they go nowhere.)
inline Log log_at(int verbosity) { return Log{stderr, verbosity}; }

// An invariant that failed: abort, which the fuzzer reports as a finding.
#define FUZZ_CHECK(condition)                                                  \
  do {                                                                         \
    if (!(condition)) {                                                        \
      std::fprintf(stdout, "invariant failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::fflush(stdout);                                                     \
      std::abort();                                                            \
    }                                                                          \
  } while (0)

}  // namespace pairscore::fuzz
