#pragma once
#include <cstdio>
#include <cstdlib>

#include "chemistry/residue_table.h"
#include "driver/settings.h"

namespace pairscore::fuzz {

// Once per process: the residue table. (tools/fuzz.sh runs the targets with
// -close_fd_mask=2, so the verbose diagnostics go nowhere.)
inline void init() {
  static bool done = [] {
    build_residue_table();
    return true;
  }();
  (void)done;
}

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
