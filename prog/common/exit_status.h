#pragma once

namespace pairscore {

// Exit statuses of pairscore and its companion tools.
constexpr int ExitOk = 0;
constexpr int ExitStartupStop = 1;      // bad options or data files
constexpr int ExitUnreadableInput = 2;  // some coordinate files could not be read
constexpr int ExitOutputFailed = 3;     // the results could not be written

}  // namespace pairscore
