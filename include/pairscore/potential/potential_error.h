#pragma once
#include <stdexcept>
#include <string>

namespace pairscore {

// A data file that makes scoring impossible: which file, and what is wrong with it.
struct PotentialError : std::runtime_error {
  enum class Problem {
    CannotOpen,    // missing, unreadable, a directory
    BadHeader,     // a block header of the pair-count file without ':'
    EndOfFile,     // the pair-count file ends before its last row
    BadCount,      // a count that is negative, infinite, not a number or above 1e300
    TooManyKinds,  // the atom-kind map starts more kinds than there is room for
    BadForm,       // a form file with an unknown key or an impossible value
    BadStatistics, // a residue-statistics file that cannot be read, or is another potential's
    BadTermCounts, // a term's count file that cannot be read, or of another term or settings
    BadCompile,    // a potential that cannot be compiled
    BadQuality,    // a quality definition that cannot be read
  };

  PotentialError(Problem problem, std::string path, std::string header = {});

  // The diagnostic as pairscore writes it, with its newline ("Warning, Fail
  // to open file: PATH", "Error, HEADER" and the empty line after it, ...);
  // what() is the same text as one line, without the "Warning, ".
  std::string diagnostic() const;

  Problem problem;
  std::string path;
  // BadHeader: the header line as it was read, with the newline that ended
  // it; BadForm, BadStatistics, BadTermCounts, BadCompile, BadQuality: where and what is wrong.
  std::string header;
};

}  // namespace pairscore
