// The Python module: a Potential that scores structure files or atoms given
// as arrays, with exactly the totals of the pairscore program.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "pairscore/chemistry/residue_table.h"
#include "pairscore/potential/potential.h"
#include "pairscore/potential/potential_error.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/structure/atom_arrays.h"
#include "pairscore/structure/structure_reader.h"

namespace py = pybind11;
using namespace pairscore;

namespace {

// The module's exceptions beyond Python's own, made when the module is imported.
struct Exceptions {
  PyObject* format_error = nullptr;      // damaged gzip, invalid CIF: an OSError and a ValueError
  PyObject* no_residue_error = nullptr;  // a file without a residue: a ValueError
};
Exceptions exceptions;

[[noreturn]] void raise(PyObject* type, const std::string& message) {
  PyErr_SetString(type, message.c_str());
  throw py::error_already_set();
}

// Loading errors: a file that cannot be read is a FileNotFoundError, a
// malformed one a ValueError.
template <typename Load>
Potential load_or_raise(Load&& load) {
  try {
    return load();
  } catch (const PotentialError& error) {
    raise(error.problem == PotentialError::Problem::CannotOpen ? PyExc_FileNotFoundError : PyExc_ValueError,
          error.what());
  }
}

// A file that cannot be scored: OSError (of the system's error: FileNotFoundError,
// PermissionError, ...) when it cannot be read, FormatError when it is damaged,
// NoResidueError when no residue was read from it.
[[noreturn]] void raise_for(const ReadResult& result, const std::string& path) {
  switch (result.problem) {
    case ReadProblem::CannotOpen:
      errno = result.os_error;
      PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
      throw py::error_already_set();
    case ReadProblem::DamagedGzip: raise(exceptions.format_error, "damaged or truncated gzip stream: " + path);
    case ReadProblem::CifSyntax: raise(exceptions.format_error, "not valid CIF: " + path);
    case ReadProblem::NoResidue:
    case ReadProblem::None: break;
  }
  raise(exceptions.no_residue_error, "no ATOM records in file: " + path);
}

Structure structure_from_file(const std::string& path) {
  StructureReader reader;
  Structure structure;
  const ReadResult result = reader.read_file(path, structure);
  if (!result.ok()) raise_for(result, path);
  return structure;
}

// Atoms given as arrays, in the order a file would list them, turned into
// the structure such a file gives.
Structure structure_of(const std::vector<std::string>& residue_names, const std::vector<std::string>& atom_names,
                       const std::vector<long long>& residue_index, const py::object& xyz_object) {
  const std::size_t n = atom_names.size();
  if (n == 0) throw py::value_error("no atoms given");
  if (!py::isinstance<py::array>(xyz_object)) throw py::value_error("xyz must be a NumPy array of float64");
  const py::array xyz = py::reinterpret_borrow<py::array>(xyz_object);
  if (!xyz.dtype().is(py::dtype::of<double>())) throw py::value_error("xyz must be a NumPy array of float64");
  if (xyz.ndim() != 2 || xyz.shape(1) != 3 || static_cast<std::size_t>(xyz.shape(0)) != n)
    throw py::value_error("xyz must have the shape (" + std::to_string(n) + ", 3)");
  AtomArrays atoms{residue_names, atom_names, residue_index, static_cast<const char*>(xyz.data()), xyz.strides(0),
                   xyz.strides(1)};
  Structure structure;
  try {
    structure_from_atoms(atoms, structure);
  } catch (const std::invalid_argument& error) {
    throw py::value_error(error.what());
  }
  return structure;
}

using ResidueRow = std::tuple<std::string, std::string, std::string, std::string, double>;

std::vector<ResidueRow> residue_rows(const Structure& structure, const std::vector<double>& energies) {
  std::vector<ResidueRow> rows;
  for (int r = 0; r < structure.nresidues; ++r)
    rows.emplace_back(structure.residue_chain[r], structure.residue_number[r], structure.residue_insertion[r],
                      structure.residue_name[r], energies[r]);
  return rows;
}

// The bundled or installed potential: $PAIRSCORE_DATA, then the directories
// this module was built or installed with.
std::string default_directory() {
  std::vector<std::string> candidates;
  if (const char* named = std::getenv("PAIRSCORE_DATA")) candidates.emplace_back(named);
  candidates.emplace_back(PAIRSCORE_INSTALLED_DATA);
  candidates.emplace_back(PAIRSCORE_SOURCE_DATA);
  for (const std::string& directory : candidates)
    if (std::FILE* file = std::fopen((directory + "/kivex.1").c_str(), "r")) {
      std::fclose(file);
      return directory;
    }
  PyErr_SetString(PyExc_FileNotFoundError,
                  ("no pairscore potential found (set PAIRSCORE_DATA); looked in " + candidates.back()).c_str());
  throw py::error_already_set();
}

std::vector<double> score_files(const Potential& potential, const std::vector<std::string>& paths, int threads) {
  if (threads < 1) throw py::value_error("threads must be at least 1");
  std::vector<double> totals(paths.size());
  std::vector<ReadResult> outcomes(paths.size());
  {
    py::gil_scoped_release release;
    auto work = [&](std::size_t first, std::size_t step) {
      StructureReader reader;
      Scorer scorer;
      Structure structure;
      for (std::size_t k = first; k < paths.size(); k += step) {
        outcomes[k] = reader.read_file(paths[k], structure);
        if (outcomes[k].ok()) totals[k] = scorer.score(structure, potential);
      }
    };
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(threads), std::max<std::size_t>(paths.size(), 1));
    std::vector<std::thread> workers;
    for (std::size_t t = 1; t < count; ++t) workers.emplace_back(work, t, count);
    work(0, count);
    for (std::thread& worker : workers) worker.join();
  }
  // The first file, in input order, that could not be scored.
  for (std::size_t k = 0; k < paths.size(); ++k)
    if (!outcomes[k].ok()) raise_for(outcomes[k], paths[k]);
  return totals;
}

}  // namespace

PYBIND11_MODULE(pairscore, m) {
  exceptions.format_error =
      PyErr_NewException("pairscore.FormatError", PyTuple_Pack(2, PyExc_OSError, PyExc_ValueError), nullptr);
  exceptions.no_residue_error = PyErr_NewException("pairscore.NoResidueError", PyExc_ValueError, nullptr);
  m.attr("FormatError") = py::handle(exceptions.format_error);
  m.attr("NoResidueError") = py::handle(exceptions.no_residue_error);

  m.doc() =
      "Knowledge-based atom-pair potential for protein structures, the same as the pairscore program.\n\n"
      "Load a Potential once and score structure files (PDB text or mmCIF, plain or gzipped) or\n"
      "atoms given as arrays; every total is bit for bit what `pairscore` prints. Only the first\n"
      "model and one conformer of a file are read, and only heavy atoms of the 20 standard amino\n"
      "acids score. A Potential may be shared by threads; score_files scores in parallel.";

  py::class_<Potential>(m, "Potential",
                        "A pair potential: the atom-kind map, the observed pair counts and the energies.")
      .def(py::init([](const std::string& datadir, bool symmetrize) {
             return load_or_raise([&] { return Potential::load_directory(datadir, symmetrize, Log{}); });
           }),
           py::arg("datadir"), py::arg("symmetrize") = true,
           "Loads DATADIR/amino.dat, DATADIR/kivex.1 and, when it is there, the form file\n"
           "DATADIR/form.txt (without it the potential has the classic form). With symmetrize=False\n"
           "the two orders of a kind pair keep their own energies (pairscore -nosym). Raises\n"
           "FileNotFoundError for a file that cannot be read and ValueError for a malformed one,\n"
           "with pairscore's message.")
      .def_static(
          "from_files",
          [](const std::string& kinds_path, const std::string& counts_path, bool symmetrize,
             const std::optional<std::string>& form_path) {
            return load_or_raise(
                [&] { return Potential::load(kinds_path, counts_path, symmetrize, Log{}, form_path.value_or("")); });
          },
          py::arg("kinds_path"), py::arg("counts_path"), py::arg("symmetrize") = true, py::arg("form_path") = py::none(),
          "Loads an atom-kind map and a pair-count file from these paths, in the form of the form\n"
          "file at form_path (the classic form without one).")
      .def_static(
          "default",
          [](bool symmetrize) {
            const std::string directory = default_directory();
            return load_or_raise([&] { return Potential::load_directory(directory, symmetrize, Log{}); });
          },
          py::arg("symmetrize") = true,
          "The potential bundled with pairscore: $PAIRSCORE_DATA if set, else the installed one\n"
          "(PREFIX/share/pairscore), else the one of the source tree it was built from.")
      .def_property_readonly("symmetrize", &Potential::pooled, "Whether the two orders of a kind pair are pooled.")
      .def_property_readonly(
          "nkind", [](const Potential& p) { return p.kinds().nkind; }, "The number of atom kinds of the map.")
      .def_property_readonly(
          "form",
          [](const Potential& p) {
            py::dict form;
            form["min_separation"] = p.form().min_separation;
            form["max_distance"] = p.form().max_distance;
            form["pseudocount"] = p.form().pseudocount;
            return form;
          },
          "The form of the potential: min_separation (pairs of one chain fewer residues apart are\n"
          "not scored), max_distance (pairs at this distance or beyond add nothing) and\n"
          "pseudocount; the classic form is 1, 15.0 and 0.0.")
      .def(
          "score_file",
          [](const Potential& potential, const std::string& path) {
            const Structure structure = structure_from_file(path);
            py::gil_scoped_release release;
            return Scorer().score(structure, potential);
          },
          py::arg("path"),
          "The total of a structure file, as pairscore prints it. Raises OSError when the file\n"
          "cannot be read (FormatError, also a ValueError, when it is a damaged gzip stream or not\n"
          "valid CIF) and NoResidueError, a ValueError, when no residue was read from it.")
      .def(
          "score",
          [](const Potential& potential, const std::vector<std::string>& residue_names,
             const std::vector<std::string>& atom_names, const std::vector<long long>& residue_index,
             const py::object& xyz) {
            const Structure structure = structure_of(residue_names, atom_names, residue_index, xyz);
            py::gil_scoped_release release;
            return Scorer().score(structure, potential);
          },
          py::arg("residue_names"), py::arg("atom_names"), py::arg("residue_index"), py::arg("xyz"),
          "The total of atoms given one entry per atom, in the order a file would list them:\n"
          "residue_names and atom_names (str), residue_index (int, equal exactly for the atoms of\n"
          "one residue) and xyz, a float64 NumPy array of shape (n, 3). A residue begins where the\n"
          "residue number or name changes; atoms the residue table does not list (hydrogens, OXT,\n"
          "other residues) are left out. The same typing, pairs and order of summation as a file\n"
          "of those atoms: the same total, bit for bit. Raises ValueError for inputs of the wrong\n"
          "length, shape or type.")
      .def(
          "residue_energies",
          [](const Potential& potential, const std::string& path) {
            const Structure structure = structure_from_file(path);
            return residue_rows(structure, Scorer().residue_energies(structure, potential));
          },
          py::arg("path"),
          "The energy of each residue of a structure file, as pairscore-residues gives it: a list\n"
          "of (chain, residue number, insertion code, residue name, energy), each pair's energy\n"
          "going half to each of its two residues.")
      .def(
          "residue_energies",
          [](const Potential& potential, const std::vector<std::string>& residue_names,
             const std::vector<std::string>& atom_names, const std::vector<long long>& residue_index,
             const py::object& xyz) {
            const Structure structure = structure_of(residue_names, atom_names, residue_index, xyz);
            return residue_rows(structure, Scorer().residue_energies(structure, potential));
          },
          py::arg("residue_names"), py::arg("atom_names"), py::arg("residue_index"), py::arg("xyz"),
          "The same for atoms given as arrays (see score); the chain and insertion code are empty.")
      .def("score_files", &score_files, py::arg("paths"), py::arg("threads") = 1,
           "The totals of many structure files, in input order, scored by `threads` threads\n"
           "without the GIL: the same totals as one thread. Raises as score_file for the first\n"
           "file, in input order, that cannot be scored.");
}
