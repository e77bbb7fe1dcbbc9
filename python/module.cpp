// The Python module: a Potential that scores structure files or atoms given
// as arrays, with exactly the totals of the pairscore program.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "arguments.h"
#include "errors.h"
#include "files.h"
#include "pairscore/potential/potential.h"
#include "pairscore/potential/potential_form.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/scoring/table_row.h"
#include "pairscore/structure/structure_reader.h"

namespace py = pybind11;
using namespace pairscore;
using namespace pairscore::python;

namespace {

using ResidueRow = std::tuple<std::string, std::string, std::string, std::string, double>;

std::vector<ResidueRow> residue_rows(const Structure& structure, const std::vector<double>& energies) {
  std::vector<ResidueRow> rows;
  for (int r = 0; r < structure.nresidues; ++r)
    rows.emplace_back(structure.residue_chain[r], structure.residue_number[r], structure.residue_insertion[r],
                      structure.residue_name[r], energies[r]);
  return rows;
}

bool has_potential(const std::string& directory) {
  for (const char* name : {"/amino.dat", "/kivex.1"}) {
    std::FILE* file = std::fopen((directory + name).c_str(), "r");
    if (!file) return false;
    std::fclose(file);
  }
  return true;
}

// The potential the programs would load: $DATADIR as they read it; without
// DATADIR the installed potential, then that of the source tree the module
// was built from.
std::string default_directory(bool refined) {
  const std::string below = refined ? "/refined" : "";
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

std::string repr(const Potential& potential) {
  return "<pairscore.Potential " + potential.counts_path() + ", " + std::to_string(potential.kinds().nkind) +
         " kinds, " + (potential.form().classic() ? "classic form" : "form " + form_summary(potential.form())) +
         (potential.pooled() ? ", pooled>" : ", orders apart>");
}

// A list of totals that also says, for errors="skip", why a file has None.
py::object make_scores_type() {
  return py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyType_Type))(
      "Scores", py::make_tuple(py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyList_Type))),
      py::dict(py::arg("__doc__") = "The totals of score_files, in input order; None for a file that could not be\n"
                                    "scored, and .errors maps the index of each such file to its exception.",
               py::arg("__module__") = "pairscore"));
}

py::object score_files(const Potential& potential, const py::iterable& paths_given, int threads,
                       const std::string& errors, bool aliases) {
  if (errors != "raise" && errors != "skip") throw py::value_error("errors must be \"raise\" or \"skip\"");
  const std::vector<std::string> paths = paths_of(paths_given);
  std::vector<double> totals(paths.size());
  std::vector<ReadResult> results(paths.size());
  for_each_file(paths, threads, [&](std::size_t k, StructureReader& reader, Scorer& scorer, Structure& structure) {
    results[k] = reader.read_file(paths[k], structure, {.aliases = aliases});
    if (results[k].ok()) totals[k] = scorer.score(structure, potential);
  });
  if (errors == "raise") {
    // The first file, in input order, that could not be scored.
    for (std::size_t k = 0; k < paths.size(); ++k)
      if (!results[k].ok()) raise_error(error_for(results[k], paths[k]));
    return py::cast(totals);
  }
  py::list values;
  py::dict reasons;
  for (std::size_t k = 0; k < paths.size(); ++k) {
    if (results[k].ok()) {
      values.append(totals[k]);
    } else {
      values.append(py::none());
      reasons[py::int_(k)] = error_for(results[k], paths[k]);
    }
  }
  py::object scores = py::module_::import("pairscore").attr("Scores")(values);
  scores.attr("errors") = reasons;
  return scores;
}

template <typename T>
py::object optional_value(const std::optional<T>& value) {
  return value ? py::cast(*value) : py::none();
}

// The rows of pairscore-table, one dict per file with its columns' names.
py::list table(const Potential& potential, const py::iterable& paths_given, int threads, bool aliases) {
  const std::vector<std::string> paths = paths_of(paths_given);
  std::vector<TableRow> rows(paths.size());
  const ReadOptions options{.count_models = true, .aliases = aliases};
  for_each_file(paths, threads, [&](std::size_t k, StructureReader& reader, Scorer& scorer, Structure& structure) {
    const ReadResult read = reader.read_file(paths[k], structure, options);
    rows[k] = table_row(structure, read.problem, options, scorer, potential);
  });
  const std::string form = form_summary(potential.form());
  py::list out;
  for (std::size_t k = 0; k < paths.size(); ++k) {
    const TableRow& row = rows[k];
    const bool read = row.problem == ReadProblem::None || row.problem == ReadProblem::NoResidue;
    auto count = [&](int n) { return read ? py::cast(n) : py::none(); };
    py::dict d;
    d["file"] = paths[k];
    d["status"] = row.status();
    d["total"] = row.problem == ReadProblem::None ? py::cast(row.total) : py::none();
    d["models"] = count(row.models);
    d["residues"] = count(row.residues);
    d["residues_scored"] = count(row.residues_scored);
    d["atoms"] = count(row.atoms);
    d["atoms_missing"] = count(row.atoms_missing);
    d["alternates_skipped"] = count(row.alternates_skipped);
    d["not_scored"] = read ? py::cast(names_with_counts(row.not_scored)) : py::none();
    d["energy_per_residue"] = optional_value(row.energy_per_residue);
    d["form"] = form;
    d["residues_aliased"] = read ? optional_value(row.residues_aliased) : py::none();
    out.append(d);
  }
  return out;
}

Potential default_potential(bool symmetrize, bool refined) {
  const std::string directory = default_directory(refined);
  return load_or_raise([&] { return Potential::load_directory(directory, symmetrize, Log{}); });
}

}  // namespace

PYBIND11_MODULE(pairscore, m) {
  add_exceptions(m);
  m.attr("__version__") = PAIRSCORE_VERSION;
  m.attr("Scores") = make_scores_type();
  m.doc() =
      "Knowledge-based atom-pair potential for protein structures, the same as the pairscore program.\n\n"
      "Load a Potential once and score structure files (PDB text or mmCIF, plain or gzipped) or\n"
      "atoms given as arrays; every total is bit for bit what `pairscore` prints. Only the first\n"
      "model and one conformer of a file are read, and only heavy atoms of the 20 standard amino\n"
      "acids score (with aliases=True also MSE, HID, CYX and the other names of ResidueAliases).\n"
      "A Potential may be shared by threads; score_files and table score in parallel.";

  py::class_<Potential>(m, "Potential",
                        "A pair potential: the atom-kind map, the observed pair counts, its form and the energies.")
      .def(py::init([](const py::object& datadir, bool symmetrize) {
             const std::string directory = path_of(datadir);
             return load_or_raise([&] { return Potential::load_directory(directory, symmetrize, Log{}); });
           }),
           py::arg("datadir"), py::arg("symmetrize") = true,
           "Loads DATADIR/amino.dat, DATADIR/kivex.1 and, when it is there, the form file\n"
           "DATADIR/form.txt (without it the potential has the classic form). With symmetrize=False\n"
           "the two orders of a kind pair keep their own energies (pairscore -nosym). Raises\n"
           "FileNotFoundError for a file that cannot be read and ValueError for a malformed one,\n"
           "with pairscore's message.")
      .def_static(
          "from_files",
          [](const py::object& kinds_path, const py::object& counts_path, bool symmetrize,
             const py::object& form_path) {
            const std::string kinds = path_of(kinds_path), counts = path_of(counts_path);
            const std::string form = form_path.is_none() ? std::string() : path_of(form_path);
            return load_or_raise([&] { return Potential::load(kinds, counts, symmetrize, Log{}, form); });
          },
          py::arg("kinds_path"), py::arg("counts_path"), py::arg("symmetrize") = true, py::arg("form_path") = py::none(),
          "Loads an atom-kind map and a pair-count file from these paths, in the form of the form\n"
          "file at form_path (the classic form without one).")
      .def_static("default", &default_potential, py::arg("symmetrize") = true, py::arg("refined") = false,
                  "The potential the pairscore programs load: $DATADIR if set, else the installed one\n"
                  "(PREFIX/share/pairscore), else the one of the source tree the module was built from.\n"
                  "With refined=True its refined/ directory (minimum separation 3, cut-off 12 A,\n"
                  "pseudocount 1).")
      .def("__repr__", &repr)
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
          [](const Potential& potential, const py::object& path, bool aliases) {
            const Structure structure = structure_of_file(path_of(path), {.aliases = aliases});
            py::gil_scoped_release release;
            return Scorer().score(structure, potential);
          },
          py::arg("path"), py::arg("aliases") = false,
          "The total of a structure file, as pairscore prints it. Raises OSError when the file\n"
          "cannot be read (FormatError, also a ValueError, when it is a damaged gzip stream or not\n"
          "valid CIF) and NoResidueError, a ValueError, when no residue was read from it. With\n"
          "aliases=True, MSE is read as MET, HID/HIE/HIP/HSP as HIS, CYX/CYM as CYS, ASH as ASP,\n"
          "GLH as GLU, LYN as LYS and ILE CD as CD1 (as the tools' --aliases).")
      .def(
          "score",
          [](const Potential& potential, const std::vector<std::string>& residue_names,
             const std::vector<std::string>& atom_names, const std::vector<long long>& residue_index,
             const py::object& xyz, bool aliases) {
            const Structure structure = structure_of_arrays(residue_names, atom_names, residue_index, xyz, aliases);
            py::gil_scoped_release release;
            return Scorer().score(structure, potential);
          },
          py::arg("residue_names"), py::arg("atom_names"), py::arg("residue_index"), py::arg("xyz"),
          py::arg("aliases") = false,
          "The total of atoms given one entry per atom, in the order a file would list them:\n"
          "residue_names and atom_names (str), residue_index (int, equal exactly for the atoms of\n"
          "one residue) and xyz, a float64 NumPy array of shape (n, 3). A residue begins where the\n"
          "residue number or name changes; atoms the residue table does not list (hydrogens, OXT,\n"
          "other residues) are left out. The same typing, pairs and order of summation as a file\n"
          "of those atoms: the same total, bit for bit. Raises ValueError for inputs of the wrong\n"
          "length, shape or type.")
      .def(
          "residue_energies",
          [](const Potential& potential, const py::object& path, bool aliases) {
            const Structure structure = structure_of_file(path_of(path), {.aliases = aliases});
            return residue_rows(structure, Scorer().residue_energies(structure, potential));
          },
          py::arg("path"), py::arg("aliases") = false,
          "The energy of each residue of a structure file, as pairscore-residues gives it: a list\n"
          "of (chain, residue number, insertion code, residue name, energy), each pair's energy\n"
          "going half to each of its two residues.")
      .def(
          "residue_energies",
          [](const Potential& potential, const std::vector<std::string>& residue_names,
             const std::vector<std::string>& atom_names, const std::vector<long long>& residue_index,
             const py::object& xyz, bool aliases) {
            const Structure structure = structure_of_arrays(residue_names, atom_names, residue_index, xyz, aliases);
            return residue_rows(structure, Scorer().residue_energies(structure, potential));
          },
          py::arg("residue_names"), py::arg("atom_names"), py::arg("residue_index"), py::arg("xyz"),
          py::arg("aliases") = false,
          "The same for atoms given as arrays (see score); the chain and insertion code are empty.")
      .def("score_files", &score_files, py::arg("paths"), py::arg("threads") = 1, py::arg("errors") = "raise",
           py::arg("aliases") = false,
           "The totals of many structure files, in input order, scored by `threads` threads\n"
           "without the GIL: the same totals as one thread. With errors=\"raise\" it raises as\n"
           "score_file for the first file, in input order, that cannot be scored; with\n"
           "errors=\"skip\" such a file gets None, and the list returned (a Scores, a list) has\n"
           ".errors: a dict from the index of each such file to the exception it would raise.")
      .def("table", &table, py::arg("paths"), py::arg("threads") = 1, py::arg("aliases") = false,
           "The rows of pairscore-table for these files, in input order: a list of dicts with its\n"
           "columns (file, status, total, models, residues, residues_scored, atoms, atoms_missing,\n"
           "alternates_skipped, not_scored, energy_per_residue, form, residues_aliased); None\n"
           "where the table has an empty field. pandas.DataFrame(rows) takes them as they are.");

  m.def(
      "table",
      [](const py::iterable& paths, int threads, const py::object& potential, bool aliases) {
        if (potential.is_none()) return table(default_potential(true, false), paths, threads, aliases);
        return table(potential.cast<const Potential&>(), paths, threads, aliases);
      },
      py::arg("paths"), py::arg("threads") = 1, py::arg("potential") = py::none(), py::arg("aliases") = false,
      "The rows of pairscore-table for these files (see Potential.table), with the given\n"
      "potential or Potential.default().");
}
