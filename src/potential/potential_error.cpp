#include "pairscore/potential/potential_error.h"

namespace pairscore {

namespace {

// The line pairscore writes for a problem, with its newline.
std::string line_of(PotentialError::Problem problem, const std::string& path, const std::string& header) {
  using Problem = PotentialError::Problem;
  switch (problem) {
    case Problem::CannotOpen: return "Warning, Fail to open file: " + path + "\n";
    // The header keeps the newline it was read with, so an empty line follows.
    case Problem::BadHeader: return "Error, " + header + "\n";
    case Problem::EndOfFile: return "Error, unexpected end of file " + path + "\n";
    case Problem::BadCount: return "Error, bad count in " + path + "\n";
    case Problem::TooManyKinds: return "Error, too many atom kinds in " + path + "\n";
    case Problem::BadForm: return "Error, bad form file " + path + ": " + header + "\n";
    case Problem::BadStatistics: return "Error, bad residue statistics " + path + ": " + header + "\n";
    case Problem::BadTermCounts: return "Error, bad term counts " + path + ": " + header + "\n";
    case Problem::BadQuality: return "Error, bad quality file " + path + ": " + header + "\n";
    case Problem::BadCompile: return "Error, compiled potential of " + path + ": " + header + "\n";
  }
  return path + "\n";
}

// The same as one line of text: no newline, and no "Warning, " before the
// file that cannot be opened.
std::string describe(PotentialError::Problem problem, const std::string& path, const std::string& header) {
  std::string text = line_of(problem, path, header);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const std::string warning = "Warning, ";
  if (problem == PotentialError::Problem::CannotOpen) text.erase(0, warning.size());
  return text;
}

}  // namespace

std::string PotentialError::diagnostic() const { return line_of(problem, path, header); }

PotentialError::PotentialError(Problem what, std::string file, std::string header_text)
    : std::runtime_error(describe(what, file, header_text)),
      problem(what),
      path(std::move(file)),
      header(std::move(header_text)) {}

}  // namespace pairscore
