#pragma once

namespace pairscore {

// Exit statuses of pairscore.
constexpr int ExitOk = 0;
constexpr int ExitStartupStop = 1;
constexpr int ExitUnreadableInput = 2;
constexpr int ExitOutputFailed = 3;

// Loads KindMap and PairPotential (StartupStop on bad data files).
void init_potential();

// The whole program: options, start-up, one line per coordinate file.
// Returns the exit status; throws StartupStop for a data file that stops it.
int run_pairscore(int argc, char** argv);

}  // namespace pairscore
