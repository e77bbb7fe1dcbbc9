#pragma once
// The programs' fixed lines for the library's errors, written in one place.
#include <string>

#include "pairscore/potential/potential_error.h"
#include "pairscore/structure/structure_reader.h"

namespace pairscore {

// A companion tool's line for a data file that stops its start-up: for one
// that cannot be opened, where the potential is looked for and how to point
// the tool at one; the others as pairscore writes them (PotentialError::diagnostic).
std::string companion_stop_line(const char* tool, const PotentialError& error);

// For pairscore, after its warning for a data file that cannot be opened,
// when the programs are installed with a potential: "pairscore: set DATADIR
// to a directory of amino.dat and kivex.1, such as the installed potential
// DIR", with a newline; "" otherwise.
std::string installed_potential_hint(const PotentialError& error);

// The warning for a coordinate file that cannot be scored: "Warning, " and
// the library's read_warning, with a newline.
std::string read_warning_line(const ReadResult& result, const std::string& path);

// A companion tool's warning for one model of several that holds nothing to
// score ("TOOL: warning: model 2 of PATH has no ATOM records"), with its newline.
std::string model_warning_line(const char* tool, ReadProblem problem, int model, const std::string& path);

}  // namespace pairscore
