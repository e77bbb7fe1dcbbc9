#pragma once
// The library's errors as Python exceptions, by their types, never their text.
#include <pybind11/pybind11.h>

#include <string>

#include "pairscore/potential/potential.h"
#include "pairscore/potential/potential_error.h"
#include "pairscore/structure/structure_reader.h"

namespace pairscore::python {

// Makes the module's own exception types: FormatError (an OSError and a
// ValueError) for a damaged gzip stream or invalid CIF, NoResidueError (a
// ValueError) for a file without a residue, NoAtomsError (a NoResidueError)
// for one with residues but no atom to score.
void add_exceptions(pybind11::module_& module);

// A potential that `load` gives, or its PotentialError as FileNotFoundError
// (a file that cannot be opened, with where to look) or ValueError.
template <typename Load>
Potential load_or_raise(Load&& load);

// The exception a file that cannot be scored raises: OSError of the
// system's error (FileNotFoundError, IsADirectoryError, ...; EFBIG for a
// file over the size limit), MemoryError, FormatError, NoResidueError or
// NoAtomsError.
pybind11::object error_for(const ReadResult& result, const std::string& path);
[[noreturn]] void raise_error(const pybind11::object& error);

[[noreturn]] void raise_potential_error(const PotentialError& error);

template <typename Load>
Potential load_or_raise(Load&& load) {
  try {
    return load();
  } catch (const PotentialError& error) {
    raise_potential_error(error);
  }
}

}  // namespace pairscore::python
