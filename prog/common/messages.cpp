/*
 * Builds message lines as strings and leaves the writing to the caller. Those for a potential that
 * cannot be opened consult DATADIR and installed_potential() to say what is set and what could be;
 * those for coordinate files depend on their arguments alone.
 */
#include "common/messages.h"

#include <cstdlib>
#include <optional>

#include "common/installed_potential.h"

namespace pairscore {

std::string companion_stop_line(const char* tool, const PotentialError& error) {
  // DATADIR can only help with a file that cannot be opened; other problems keep the library's own
  // text.
  if (error.problem != PotentialError::Problem::CannotOpen) return error.diagnostic();
  const char* directory = std::getenv("DATADIR");
  const std::string where = directory ? "the potential is read from $DATADIR, '" + std::string(directory) + "'"
                                      : "DATADIR is not set, so the potential is read from the current directory";
  const std::optional<std::string> installed = installed_potential();
  return std::string(tool) + ": cannot open " + error.path + " (" + where +
         "; set DATADIR to a directory of amino.dat and kivex.1" +
         (installed ? ", such as the installed potential " + *installed : std::string()) + ")\n";
}

std::string installed_potential_hint(const PotentialError& error) {
  if (error.problem != PotentialError::Problem::CannotOpen) return {};
  const std::optional<std::string> installed = installed_potential();
  // With nothing installed there is no directory to suggest, so the hint is empty.
  if (!installed) return {};
  const char* directory = std::getenv("DATADIR");
  return std::string("pairscore: ") +
         (directory ? "DATADIR is '" + std::string(directory) + "'" : std::string("DATADIR is not set")) +
         "; set it to a directory of amino.dat and kivex.1, such as the installed potential " + *installed + "\n";
}

std::string read_warning_line(const ReadResult& result, const std::string& path) {
  return result.ok() ? std::string() : "Warning, " + read_warning(result, path) + "\n";
}

std::string model_warning_line(const char* tool, ReadProblem problem, int model, const std::string& path) {
  // Every problem but NoAtoms gets the ATOM wording, so this suits only NoAtoms and NoResidue.
  return std::string(tool) + ": warning: model " + std::to_string(model) + " of " + path +
         (problem == ReadProblem::NoAtoms ? " has no protein atoms\n" : " has no ATOM records\n");
}

}  // namespace pairscore
