#pragma once
// The library's own exceptions beside PotentialError (a data file) and
// std::bad_alloc (no memory; reading a file gives ReadProblem::OutOfMemory
// instead): each is one of the standard ones, so that a caller may catch
// either.
#include <stdexcept>

namespace pairscore {

// A value given to the library that it cannot take: arrays of different
// lengths, sides of an interface that are not "A,B:C".
struct ArgumentError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// A result that cannot be written in its file format: a pair-count row too
// long for the row buffer of the readers.
struct FormatLimitError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace pairscore
