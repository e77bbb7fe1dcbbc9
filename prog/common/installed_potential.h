#pragma once
// Where the potential installed with the programs is: found from the
// program's own file, wherever the programs were installed.
#include <optional>
#include <string>

namespace pairscore {

// share/pairscore beside the bin/ directory of the running program, when it
// holds a potential (not for a program run from its build tree).
std::optional<std::string> installed_potential();

}  // namespace pairscore
