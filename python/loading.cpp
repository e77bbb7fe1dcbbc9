#include "loading.h"

#include <pybind11/pybind11.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "errors.h"
#include "pairscore/potential/potential_directory.h"
#include "pairscore/potential/potential_form.h"

namespace py = pybind11;

namespace pairscore::python {

namespace {

// The directory of the module's own file (the shared object this code is in).
std::filesystem::path module_directory() {
  Dl_info info{};
  static const int here = 0;
  if (dladdr(&here, &info) == 0 || !info.dli_fname) return {};
  std::error_code error;
  const std::filesystem::path file = std::filesystem::canonical(info.dli_fname, error);
  return error ? std::filesystem::path(info.dli_fname).parent_path() : file.parent_path();
}

// Where a potential is installed with the module, found from the module's
// own file: pairscore-data beside it (a pip install, or the build tree's link
// to the source tree's data/), or PREFIX/share/pairscore for a module in
// PREFIX/lib/python3.X/dist-packages (cmake --install, the Debian package).
std::vector<std::string> installed_with_module() {
  const std::filesystem::path directory = module_directory();
  if (directory.empty()) return {};
  return {(directory / "pairscore-data").string(),
          (directory / ".." / ".." / ".." / "share" / "pairscore").lexically_normal().string()};
}

// Where Potential.default() looks: the programs' rule ($DATADIR), then the
// potential installed with the module.
PotentialDirectory default_directory(std::string_view below) {
  const std::vector<std::string> installed = installed_with_module();
  const PotentialDirectory found = PotentialDirectory::by_default(installed, below);
  if (std::getenv("DATADIR") || found.has_potential()) return found;
  const std::string within = below.empty() ? std::string() : "/" + std::string(below);
  std::string looked;
  for (const std::string& directory : installed) looked += (looked.empty() ? "" : " nor ") + directory + within;
  PyErr_SetString(PyExc_FileNotFoundError,
                  ("no pairscore potential found: DATADIR is not set, and neither " + looked +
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
