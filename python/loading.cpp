#include "loading.h"

#include <pybind11/pybind11.h>

#include <cstdio>
#include <cstdlib>

#include "errors.h"
#include "pairscore/potential/potential_form.h"

namespace py = pybind11;

namespace pairscore::python {

namespace {

bool has_potential(const std::string& directory) {
  for (const char* name : {"/amino.dat", "/kivex.1"}) {
    std::FILE* file = std::fopen((directory + name).c_str(), "r");
    if (!file) return false;
    std::fclose(file);
  }
  return true;
}

std::string default_directory(const std::string& below) {
  if (const char* directory = std::getenv("DATADIR")) return directory + below;
  for (const std::string directory : {PAIRSCORE_INSTALLED_DATA, PAIRSCORE_SOURCE_DATA})
    if (has_potential(directory + below)) return directory + below;
  PyErr_SetString(PyExc_FileNotFoundError,
                  ("no pairscore potential found: DATADIR is not set, and neither " PAIRSCORE_INSTALLED_DATA + below +
                   " nor " PAIRSCORE_SOURCE_DATA + below +
                   " holds amino.dat and kivex.1; set DATADIR to a potential directory, or give one to Potential()")
                      .c_str());
  throw py::error_already_set();
}

}  // namespace

Potential default_potential(bool pooled, bool refined, bool ranking) {
  if (refined && ranking) throw py::value_error("refined and ranking are two potentials: ask for one");
  const std::string directory = default_directory(refined ? "/refined" : ranking ? "/ranking" : "");
  return load_or_raise([&] { return Potential::load_directory(directory, pooled, Log{}); });
}

std::string describe(const Potential& potential) {
  return "<pairscore.Potential " + potential.counts_path() + ", " + std::to_string(potential.kinds().nkind) +
         " kinds, " + (potential.form().classic() ? "classic form" : "form " + form_summary(potential.form())) +
         (potential.pooled() ? ", pooled>" : ", orders apart>");
}

}  // namespace pairscore::python
