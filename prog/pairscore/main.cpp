/*
 * Hands the command line to run_pairscore and turns the two kinds of exception caught here into
 * text on standard error and the status ExitStartupStop.
 */
#include <cstdio>
#include <new>

#include "run_pairscore.h"
#include "common/messages.h"

int main(int argc, char** argv) {
  try {
    return pairscore::run_pairscore(argc, argv);
  } catch (const pairscore::PotentialError& error) {
    std::fputs(error.diagnostic().c_str(), stderr);
    std::fputs(pairscore::installed_potential_hint(error).c_str(), stderr);
    return pairscore::ExitStartupStop;
  } catch (const std::bad_alloc&) {
    std::fputs("pairscore: out of memory\n", stderr);
    return pairscore::ExitStartupStop;
  }
}
