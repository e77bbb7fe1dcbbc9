#include "pairscore/potential/potential_error.h"

namespace pairscore {

namespace {

std::string describe(PotentialError::Problem problem, const std::string& path, const std::string& header) {
  using Problem = PotentialError::Problem;
  switch (problem) {
    case Problem::CannotOpen: return "Fail to open file: " + path;
    case Problem::BadHeader: {
      std::string text = header;
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      return "Error, " + text;
    }
    case Problem::EndOfFile: return "Error, unexpected end of file " + path;
    case Problem::BadCount: return "Error, bad count in " + path;
    case Problem::TooManyKinds: return "Error, too many atom kinds in " + path;
    case Problem::BadForm: return "Error, bad form file " + path + ": " + header;
    case Problem::BadStatistics: return "Error, bad residue statistics " + path + ": " + header;
    case Problem::BadTermCounts: return "Error, bad term counts " + path + ": " + header;
  }
  return path;
}

}  // namespace

PotentialError::PotentialError(Problem what, std::string file, std::string header_text)
    : std::runtime_error(describe(what, file, header_text)),
      problem(what),
      path(std::move(file)),
      header(std::move(header_text)) {}

}  // namespace pairscore
