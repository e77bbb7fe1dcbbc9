#pragma once
// The programs' fixed lines for the library's errors, written in one place.
#include <string>

#include "pairscore/potential/potential_error.h"
#include "pairscore/structure/structure_reader.h"

namespace pairscore {

// The line for a data file that stops the start-up ("Warning, Fail to open
// file: PATH", "Error, HEADER", ...), with its newline.
std::string startup_stop_line(const PotentialError& error);

// A companion tool's line for a data file that stops its start-up: for one
// that cannot be opened, where the potential is looked for and how to point
// the tool at one; the others as pairscore writes them.
std::string companion_stop_line(const char* tool, const PotentialError& error);

// The warning for a coordinate file that cannot be scored ("Warning, Fail to
// open file: PATH", "Warning, no ATOM records in file: PATH"), with its newline.
std::string read_warning_line(ReadProblem problem, const std::string& path);

}  // namespace pairscore
