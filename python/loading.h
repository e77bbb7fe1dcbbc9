#pragma once
// Where the module finds a potential, and how it names one.
#include <string>

#include "pairscore/potential/potential.h"

namespace pairscore::python {

// The potential the programs would load: $DATADIR as they read it; without
// DATADIR the installed potential, then that of the source tree the module
// was built from; refined/ of it with `refined`.
Potential default_potential(bool pooled, bool refined, bool ranking = false);

// "<pairscore.Potential data/kivex.1, 167 kinds, classic form, pooled>"
std::string describe(const Potential& potential);

}  // namespace pairscore::python
