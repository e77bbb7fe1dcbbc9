#pragma once
#include "common/exit_status.h"

namespace pairscore {

// The whole program: options, start-up, one line per coordinate file.
// Returns the exit status; throws PotentialError for a data file that stops it.
int run_pairscore(int argc, char** argv);

}  // namespace pairscore
