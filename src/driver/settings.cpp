/*
 * Defines the process-wide settings with their defaults: no diagnostics, and kind pairs pooled.
 */
#include "driver/settings.h"

namespace pairscore {

int Verbosity = 0;
bool Symmetrize = true;

}  // namespace pairscore
