#pragma once

namespace pairscore {

// Exit statuses of pairscore and its companion tools.
constexpr int ExitOk = 0;
constexpr int ExitStartupStop = 1;      // bad options, data files or (companions) output
constexpr int ExitUnreadableInput = 2;  // some coordinate files could not be read
constexpr int ExitOutputFailed = 3;     // pairscore: the results could not be written

}  // namespace pairscore
