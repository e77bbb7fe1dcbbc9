#include "loading.h"

#include <pybind11/pybind11.h>

#include <cstdio>
#include <cstdlib>

#include "errors.h"
#include "pairscore/potential/potential_directory.h"
#include "pairscore/potential/potential_form.h"

namespace py = pybind11;

namespace pairscore::python {

namespace {

// Where Potential.default() looks: the programs' rule ($DATADIR), then the
// potential installed with the module, then the source tree's.
PotentialDirectory default_directory(std::string_view below) {
  const PotentialDirectory found =
      PotentialDirectory::by_default({PAIRSCORE_INSTALLED_DATA, PAIRSCORE_SOURCE_DATA}, below);
  if (std::getenv("DATADIR") || found.has_potential()) return found;
  const std::string within = below.empty() ? std::string() : "/" + std::string(below);
  PyErr_SetString(PyExc_FileNotFoundError,
                  ("no pairscore potential found: DATADIR is not set, and neither " PAIRSCORE_INSTALLED_DATA + within +
                   " nor " PAIRSCORE_SOURCE_DATA + within +
                   " holds amino.dat and kivex.1; set DATADIR to a potential directory, or give one to Potential()")
                      .c_str());
  throw py::error_already_set();
}

}  // namespace

Potential default_potential(bool pooled, bool refined, bool ranking) {
  if (refined && ranking) throw py::value_error("refined and ranking are two potentials: ask for one");
  const PotentialDirectory directory = default_directory(refined ? "refined" : ranking ? "ranking" : "");
  return load_or_raise([&] { return Potential::load_directory(directory, pooled, Log{}); });
}

std::string describe(const Potential& potential) {
  return "<pairscore.Potential " + potential.counts_path() + ", " + std::to_string(potential.kinds().nkind) +
         " kinds, " + (potential.form().classic() ? "classic form" : "form " + form_summary(potential.form())) +
         (potential.pooled() ? ", pooled>" : ", orders apart>");
}

}  // namespace pairscore::python
