#pragma once
#include <string>

namespace pairscore {

// The shortest decimal text (printf's %g, 1 to 17 digits) that reads back to
// the same double; "inf", "-inf" and "nan" as printf writes them.
std::string shortest_text(double value);

}  // namespace pairscore
