#pragma once
#include <string>

namespace pairscore {

// DATADIR + "/" + name when DATADIR is set (to anything, even empty), else name.
std::string data_path(const std::string& name);

}  // namespace pairscore
