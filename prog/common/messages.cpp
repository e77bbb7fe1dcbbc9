#include "common/messages.h"

#include <cstdlib>

namespace pairscore {

std::string startup_stop_line(const PotentialError& error) {
  using Problem = PotentialError::Problem;
  switch (error.problem) {
    case Problem::CannotOpen: return "Warning, Fail to open file: " + error.path + "\n";
    // The header keeps the newline it was read with, so an empty line follows.
    case Problem::BadHeader: return "Error, " + error.header + "\n";
    case Problem::EndOfFile: return "Error, unexpected end of file " + error.path + "\n";
    case Problem::BadCount: return "Error, bad count in " + error.path + "\n";
    case Problem::TooManyKinds: return "Error, too many atom kinds in " + error.path + "\n";
    case Problem::BadForm: return "Error, bad form file " + error.path + ": " + error.header + "\n";
    case Problem::BadStatistics: return "Error, bad residue statistics " + error.path + ": " + error.header + "\n";
    case Problem::BadTermCounts: return "Error, bad term counts " + error.path + ": " + error.header + "\n";
  }
  return std::string(error.what()) + "\n";
}

std::string companion_stop_line(const char* tool, const PotentialError& error) {
  if (error.problem != PotentialError::Problem::CannotOpen) return startup_stop_line(error);
  const char* directory = std::getenv("DATADIR");
  const std::string where = directory ? "the potential is read from $DATADIR, '" + std::string(directory) + "'"
                                      : "DATADIR is not set, so the potential is read from the current directory";
  return std::string(tool) + ": cannot open " + error.path + " (" + where +
         "; set DATADIR to a directory of amino.dat and kivex.1, such as " PAIRSCORE_INSTALLED_DATA ")\n";
}

std::string read_warning_line(const ReadResult& result, const std::string& path) {
  switch (result.problem) {
    case ReadProblem::None: return {};
    case ReadProblem::CannotOpen: return "Warning, Fail to open file: " + path + "\n";
    case ReadProblem::NoResidue: return "Warning, no ATOM records in file: " + path + "\n";
    case ReadProblem::NoAtoms: return "Warning, no protein atoms in file: " + path + "\n";
    default: return "Warning, cannot read file: " + path + ": " + read_problem_text(result) + "\n";
  }
}

std::string model_warning_line(const char* tool, ReadProblem problem, int model, const std::string& path) {
  return std::string(tool) + ": warning: model " + std::to_string(model) + " of " + path +
         (problem == ReadProblem::NoAtoms ? " has no protein atoms\n" : " has no ATOM records\n");
}

}  // namespace pairscore
