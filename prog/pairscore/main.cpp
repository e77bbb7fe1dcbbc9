#include <cstdio>
#include <new>

#include "run_pairscore.h"
#include "pairscore/potential/startup_stop.h"

int main(int argc, char** argv) {
  try {
    return pairscore::run_pairscore(argc, argv);
  } catch (const pairscore::StartupStop& stop) {
    std::fputs(stop.what(), stderr);
    return pairscore::ExitStartupStop;
  } catch (const std::bad_alloc&) {
    std::fputs("pairscore: out of memory\n", stderr);
    return pairscore::ExitStartupStop;
  }
}
