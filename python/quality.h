#pragma once
// The residue quality of the module's potentials: the potentials a
// potential's quality is made from, loaded once per potential directory.
#include <pybind11/pybind11.h>

#include <string>

#include "pairscore/potential/potential.h"

namespace pairscore::python {

// Rows of (chain, residue number, insertion code, residue name, quality or
// None) of the structure file at `path` (per model with `all`).
pybind11::object residue_quality_rows(const Potential& potential, const std::string& path, bool aliases, bool all);

}  // namespace pairscore::python
