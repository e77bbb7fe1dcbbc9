/*
 * Resolves a data file's name in the default potential directory.
 */
#include "pairscore/potential/data_path.h"

#include "pairscore/potential/potential_directory.h"

namespace pairscore {

std::string data_path(const std::string& name) { return PotentialDirectory::by_default().file(name); }

}  // namespace pairscore
