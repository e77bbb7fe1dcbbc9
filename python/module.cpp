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
#include "loading.h"
#include "quality.h"
#include "results.h"
#include "sparse.h"
#include "pairscore/chemistry/residue_aliases.h"
#include "pairscore/io/environment.h"
#include "pairscore/potential/potential.h"
#include "pairscore/potential/potential_form.h"
#include "pairscore/scoring/residue_quality.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/scoring/table_row.h"
#include "pairscore/structure/structure_reader.h"

namespace py = pybind11;
using namespace pairscore;
using namespace pairscore::python;

namespace {

// A list of totals that also says, for errors="skip", why a file has None.
py::object make_scores_type() {
  // Calls type(name, bases, dict), as a class statement does. The result is a subclass of list
  // whose instances, unlike plain lists, accept new attributes; score_files relies on that to set
  // errors.
  return py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyType_Type))(
      "Scores", py::make_tuple(py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyList_Type))),
      py::dict(py::arg("__doc__") = "The totals of score_files, in input order; None for a file that could not be\n"
                                    "scored, and .errors maps the index of each such file to its exception.",
               py::arg("__module__") = "pairscore"));
}

// One file's totals: the first model's, or every model's.
struct FileTotals {
  // Decides whether the two members below are used: they are turned into Python values only when
  // this is ok.
  ReadResult result;
  // Set for the first model only; it stays 0 with models="all".
  double total = 0;
  // One entry for each model the reader hands over, in that order: its number, and its total or
  // nullopt when there is nothing in it to score.
  std::vector<std::pair<int, std::optional<double>>> models;
};

// Works in three stages: the arguments become C++ values while the GIL is held, for_each_file
// fills one FileTotals per path without it, and the results become Python objects once the threads
// are done. Slot k belongs to path k, so the order of the output does not depend on which thread
// took which file.
py::object score_files(const Potential& potential, const py::iterable& paths_given, int threads,
                       const std::string& errors, bool aliases, const std::string& models) {
  // Checked before any file is read. The code below compares errors with "raise" alone, so without
  // this test a misspelt value would act as "skip".
  if (errors != "raise" && errors != "skip") throw py::value_error("errors must be \"raise\" or \"skip\"");
  const bool all = all_models(models);
  // The paths are copied into C++ strings up front, because the threads may not touch Python
  // objects, and because an iterable such as a generator can be run through only once.
  const std::vector<std::string> paths = paths_of(paths_given);
  // Has its full size before the threads start and does not grow afterwards. Each thread writes
  // only to the element of the file it holds, so no lock is needed.
  std::vector<FileTotals> files(paths.size());
  // Made once, before the threads start: it can raise ValueError for a bad size limit, which needs
  // the GIL, and it gives every file the same limit.
  const ReadOptions given = read_options(aliases, all);
  // Capturing by reference is sound because for_each_file joins its threads before it returns or
  // throws. On Ctrl-C it throws, so nothing below runs and the totals gathered so far are dropped.
  for_each_file(paths, threads, [&](std::size_t k, StructureReader& reader, Scorer& scorer, Structure& structure) {
    // Each file needs its own copy, because the callback set below refers to this k and to this
    // thread's scorer; the shared options stay unchanged while other threads copy them.
    ReadOptions options = given;
    if (all)
      options.each_model = [&](Structure& model) {
        // A model with nothing to score keeps its number and gets nullopt, so it still shows in
        // the list and does not fail the file.
        files[k].models.emplace_back(model.model_number,
                                     problem_of(model) == ReadProblem::None ? std::optional(scorer.score(model, potential))
                                                                               : std::nullopt);
      };
    files[k].result = reader.read_file(paths[k], structure, options);
    // With models="all" the callback does the scoring, so the structure left after the read is not
    // scored here.
    if (files[k].result.ok() && !all) files[k].total = scorer.score(structure, potential);
  });
  // Makes Python objects, so it is called only after for_each_file has returned and the GIL is
  // held again. With models="all", model 1 with the total -12.5 and model 2 without one give [(1,
  // -12.5), (2, None)].
  auto value_of = [&](const FileTotals& file) -> py::object {
    if (!all) return py::cast(file.total);
    py::list per_model;
    for (const auto& [number, total] : file.models)
      per_model.append(py::make_tuple(number, total ? py::cast(*total) : py::none()));
    return per_model;
  };
  py::list values;
  py::dict reasons;
  // Failures are looked at only after the threads have finished, in input order: if the files at 2
  // and 5 both fail, the one at 2 is raised even when the other failed earlier. A file that cannot
  // be read therefore does not stop the rest from being scored.
  for (std::size_t k = 0; k < paths.size(); ++k) {
    if (files[k].result.ok()) {
      values.append(value_of(files[k]));
      continue;
    }
    // errors="raise": the first file, in input order, that could not be scored.
    if (errors == "raise") raise_error(error_for(files[k].result, paths[k]));
    // The None keeps the list as long as the input, so an index means the same file in values and
    // in reasons. When the second of three files fails, values is [x, None, y] and reasons has the
    // single key 1.
    values.append(py::none());
    reasons[py::int_(k)] = error_for(files[k].result, paths[k]);
  }
  // With errors="raise" no failure can have got this far, so a plain list is enough.
  if (errors == "raise") return values;
  // Looks the type up under the name the module set-up gave it, and calls it with the list, which
  // copies the entries into a new Scores that can take the errors attribute.
  py::object scores = py::module_::import("pairscore").attr("Scores")(values);
  scores.attr("errors") = reasons;
  return scores;
}

// The rows of pairscore-table, one dict per file (per model with models="all").
py::list table(const Potential& potential, const py::iterable& paths_given, int threads, bool aliases,
               const std::string& models) {
  const bool all = all_models(models);
  const std::vector<std::string> paths = paths_of(paths_given);
  // One inner vector per path. A thread appends only to the vector of the file it holds, so no
  // lock is needed and the rows of a file stay together in the order its models were read.
  std::vector<std::vector<TableRow>> rows(paths.size());
  ReadOptions given = read_options(aliases, all);
  // Set for models="first" too, unlike in score_files, which leaves this option as read_options
  // made it.
  given.count_models = true;
  for_each_file(paths, threads, [&](std::size_t k, StructureReader& reader, Scorer& scorer, Structure& structure) {
    ReadOptions options = given;
    // Set whichever models are asked for, so a file gets as many rows as the reader hands over
    // models, and one code path serves both cases.
    options.each_model = [&](Structure& model) {
      // The problem of the model goes into table_row instead of being raised: here a model that
      // cannot be scored is a row like the others, not an exception.
      rows[k].push_back(table_row(model, problem_of(model), options, scorer, potential));
    };
    const ReadResult read = reader.read_file(paths[k], structure, options);
    // When the callback was not called, as for a file that cannot be opened, one row is made from
    // the problem of the read itself. Each path thus has at least one row in the output.
    if (rows[k].empty()) rows[k].push_back(table_row(structure, read.problem, options, scorer, potential));
  });
  // Both texts depend on the potential alone, so they are made once and put into every row.
  const std::string form = form_summary(potential.form()), counts = pair_counts_of(potential);
  py::list out;
  for (std::size_t k = 0; k < paths.size(); ++k)
    for (const TableRow& row : rows[k]) out.append(table_dict(paths[k], row, form, counts));
  return out;
}

// The statistics for z-scores, or ValueError.
const ResidueStatistics* statistics_or_raise(const Potential& potential) {
  // The pointer is borrowed: callers use it within one call, while the Potential is alive, and do
  // not free it.
  const ResidueStatistics* statistics = potential.statistics();
  if (!statistics)
    throw py::value_error("this potential has no residue statistics (residue-stats.txt, made by pairscore-count "
                          "--residue-stats; none with symmetrize=False)");
  return statistics;
}

using Names = std::vector<std::string>;
using Chains = std::optional<std::vector<std::string>>;

}  // namespace

// score_file()'s docstring, with the aliases as ResidueAliases has them.
const std::string& score_file_doc() {
  // Static, so the text behind the c_str() given to the binding stays valid after this function
  // returns. It is put together on the first call, because the list of aliases comes from a
  // function.
  static const std::string doc =
      "The total of a structure file, as pairscore prints it. Raises OSError when the file\n"
      "cannot be read (FormatError, also a ValueError, when it is a damaged gzip stream or not\n"
      "valid CIF) and NoResidueError, a ValueError, when no residue was read from it. With\n"
      "aliases=True, residues are read as the tools' --aliases reads them: " + aliases_text() + ".\n"
      "With models=\"all\", "
      "every model, each a structure of its own: a list of (model number, total), the total\n"
      "None for a model without a residue.";
  return doc;
}

// table()'s docstring, with the columns as the table has them.
const std::string& table_doc() {
  std::string columns;
  // The separator is chosen by whether anything has been written yet, so it goes before each name
  // but the first: a, b and c become "a, b, c".
  for (std::string_view column : TableColumns) (columns += columns.empty() ? "" : ", ") += column;
  static const std::string doc =
         "The rows of pairscore-table for these files, in input order: a list of dicts with its\n"
         "columns (" + columns + ");\n"
         "None is the one missing value, in every column: where the table has an empty field or a\n"
         "-, not_scored of a file whose every residue was scored included. pandas.DataFrame(rows)\n"
         "takes them as they are. models=\"all\": a row for every model. Ctrl-C raises\n"
         "KeyboardInterrupt within about a second, as it does in score_files.";
  return doc;
}

// Runs when the module is imported. The exception types, the sparse type and Scores are put in
// place before the functions that use them are bound, and an exception thrown here makes the
// import fail.
PYBIND11_MODULE(pairscore, m) {
  // A bad kernels setting is only worth a warning, and the import goes on. If Python has been told
  // to turn warnings into errors, PyErr_WarnEx returns non-zero with the exception already set,
  // and that is then thrown.
  if (const std::string problem = kernels_setting_problem(); !problem.empty())
    if (PyErr_WarnEx(PyExc_RuntimeWarning, problem.c_str(), 1) != 0) throw py::error_already_set();
  // Without this the exception types would still be null when error_for first calls one of them.
  add_exceptions(m);
  add_sparse_type(m);
  m.attr("__version__") = PAIRSCORE_VERSION;
  m.attr("PROBABLY_WRONG_QUALITY") = ProbablyWrongQuality;
  // score_files fetches the type from the module by this name, so the two places must change
  // together.
  m.attr("Scores") = make_scores_type();
  m.doc() =
      "Knowledge-based atom-pair potential for protein structures, the same as the pairscore program.\n\n"
      "Load a Potential once and score structure files (PDB text or mmCIF, plain or gzipped) or\n"
      "atoms given as arrays; every total is bit for bit what `pairscore` prints. Only the first\n"
      "model and one conformer of a file are read, and only heavy atoms of the 20 standard amino\n"
      "acids score (with aliases=True also MSE, HID, CYX and the other names of ResidueAliases).\n"
      "A Potential may be shared by threads; score_files and table score in parallel.";

  // Scoring takes the Potential as const and uses a Scorer made for the call or the thread, so
  // calls on one Potential share no working state here. Several methods are bound twice under one
  // name, first for a path and then for arrays. pybind11 tries them in that order: a list of atom
  // names fits neither the bool nor the string that follows the path, so such a call goes on to
  // the array form.
  py::class_<Potential>(m, "Potential",
                        "A pair potential: the atom-kind map, the observed pair counts, its form and the energies.")
      .def(py::init([](const py::object& datadir, bool symmetrize) {
             const std::string directory = path_of(datadir);
             // The load runs inside load_or_raise so that a PotentialError reaches Python as
             // FileNotFoundError or ValueError. The Potential is returned by value and pybind11
             // moves it into the new Python object.
             return load_or_raise([&] { return Potential::load_directory(directory, symmetrize, Log{}); });
           }),
           py::arg("datadir"), py::arg("symmetrize") = true,
           "Loads DATADIR/amino.dat, DATADIR/kivex.1 and, when they are there, the form file\n"
           "DATADIR/form.txt (without it the potential has the classic form) and the residue\n"
           "statistics DATADIR/residue-stats.txt (for z-scores). With symmetrize=False\n"
           "the two orders of a kind pair keep their own energies (pairscore -nosym). Raises\n"
           "FileNotFoundError for a file that cannot be read and ValueError for a malformed one,\n"
           "with pairscore's message.")
      .def_static(
          "from_files",
          [](const py::object& kinds_path, const py::object& counts_path, bool symmetrize,
             const py::object& form_path, const py::object& stats_path) {
            const std::string kinds = path_of(kinds_path), counts = path_of(counts_path);
            // None and a path are told apart here, while the value is still a Python object;
            // path_of would fail on None, since os.fsdecode takes only str, bytes and path
            // objects.
            const std::string form = form_path.is_none() ? std::string() : path_of(form_path);
            const std::string stats = stats_path.is_none() ? std::string() : path_of(stats_path);
            return load_or_raise([&] {
              Potential potential = Potential::load(kinds, counts, symmetrize, Log{}, form);
              // The statistics are added to the loaded potential in a second step. It stays inside
              // the same load_or_raise, so a PotentialError from either step is turned into the
              // same Python exceptions.
              if (!stats.empty()) potential.load_statistics(stats);
              return potential;
            });
          },
          py::arg("kinds_path"), py::arg("counts_path"), py::arg("symmetrize") = true, py::arg("form_path") = py::none(),
          py::arg("stats_path") = py::none(),
          "Loads an atom-kind map and a pair-count file from these paths, in the form of the form\n"
          "file at form_path (the classic form without one), with the residue statistics at\n"
          "stats_path (for z-scores; ValueError when they belong to another potential).")
      .def_static("default", &default_potential, py::arg("symmetrize") = true, py::arg("refined") = false,
                  py::arg("ranking") = false,
                  "The potential in $DATADIR when it is set (the one the pairscore programs load then),\n"
                  "else the one installed with the module (PREFIX/share/pairscore), else the one of the\n"
                  "source tree the module was built from. (Without DATADIR the programs read the\n"
                  "current directory, which this does not.)\n"
                  "With refined=True its refined/ directory (minimum separation 3, cut-off 12 A,\n"
                  "pseudocount 1); with ranking=True its ranking/ directory (minimum separation 2,\n"
                  "cut-off 12 A, pseudocount 1 and the burial, orientation and local terms), the one\n"
                  "for ranking the models of structure-prediction servers.")
      .def("__repr__", &describe)
      .def_property_readonly("symmetrize", &Potential::pooled, "Whether the two orders of a kind pair are pooled.")
      .def_property_readonly(
          "nkind", [](const Potential& p) { return p.kinds().nkind; }, "The number of atom kinds of the map.")
      .def_property_readonly(
          "form",
          [](const Potential& p) {
            // A new dict for each access: changing it in Python does not change the potential.
            py::dict form;
            form["min_separation"] = p.form().min_separation;
            form["max_distance"] = p.form().max_distance;
            form["pseudocount"] = p.form().pseudocount;
            return form;
          },
          "The form of the potential: min_separation (pairs of one chain fewer residues apart are\n"
          "not scored), max_distance (pairs at this distance or beyond add nothing) and\n"
          "pseudocount; the classic form is 1, 15.0 and 0.0.")
      .def_property_readonly(
          "terms",
          [](const Potential& p) {
            py::dict terms;
            // The weights and TermNames are read with the same index, so both must list the terms
            // in the same order and have TermCount entries.
            for (int t = 0; t < TermCount; ++t) {
              const TermWeight& term = p.form().terms[static_cast<std::size_t>(t)];
              // A term of weight 0 is left out, not listed with a zero, so a potential whose
              // weights are all 0 gives {}.
              if (term.weight != 0)
                terms[py::str(std::string(TermNames[static_cast<std::size_t>(t)]))] =
                    py::make_tuple(term.weight, term.pseudocount);
            }
            return terms;
          },
          "The residue-level terms of the potential beside its pair table, as a dict of name:\n"
          "(weight, pseudocount): burial, orientation and local, those of its form file; {} for\n"
          "a potential without terms. Every total includes them (the table's pair, burial,\n"
          "orientation and local give its parts).")
      .def(
          "score_file",
          [](const Potential& potential, const py::object& path, bool aliases, const std::string& models) {
            // The lambda says what to make of one structure, and of_file gets the choice of
            // models, so the same lambda serves one model or all. It makes a Python object, so it
            // has to be called with the GIL held.
            return of_file(path_of(path), aliases, all_models(models), [&](const Structure& structure) {
              // A new Scorer for each structure, so that nothing is shared with other calls on the
              // same Potential.
              return py::cast(Scorer().score(structure, potential));
            });
          },
          py::arg("path"), py::arg("aliases") = false, py::arg("models") = "first",
          score_file_doc().c_str())
      .def(
          "score",
          [](const Potential& potential, const Names& residue_names, const Names& atom_names,
             const std::vector<long long>& residue_index, const py::object& xyz, const Chains& chains, bool aliases) {
            // Has to come before the GIL is released: it reads the NumPy array and may raise
            // Python exceptions.
            const Structure structure = structure_of_arrays(residue_names, atom_names, residue_index, xyz, chains, aliases);
            // Scoring works on C++ data alone, so other Python threads may run meanwhile. The GIL
            // is taken back when the lambda returns, before pybind11 makes a Python float of the
            // total.
            py::gil_scoped_release release;
            return Scorer().score(structure, potential);
          },
          py::arg("residue_names"), py::arg("atom_names"), py::arg("residue_index"), py::arg("xyz"),
          py::arg("chains") = py::none(), py::arg("aliases") = false,
          "The total of atoms given one entry per atom, in the order a file would list them:\n"
          "residue_names and atom_names (str), residue_index (int, equal exactly for the atoms of\n"
          "one residue), xyz, a float64 NumPy array of shape (n, 3), and optionally chains (str, the\n"
          "chain of each atom; without them every atom is of one chain). A residue begins where the\n"
          "chain, the residue number or the name changes; atoms the residue table does not list\n"
          "(hydrogens, OXT, other residues) are left out. The same typing, pairs and order of\n"
          "summation as a file of those atoms: the same total, bit for bit. Raises ValueError for\n"
          "inputs of the wrong length, shape or type.")
      .def(
          "residue_energies",
          [](const Potential& potential, const py::object& path, bool aliases, const std::string& models,
             bool zscores) {
            // Asked for before the file is read, so a potential without statistics is reported at
            // once, whatever the file holds.
            const ResidueStatistics* statistics = zscores ? statistics_or_raise(potential) : nullptr;
            return of_file(path_of(path), aliases, all_models(models), [&](const Structure& structure) {
              // A null statistics pointer is how residue_rows learns that no z-scores were asked
              // for.
              return residue_rows(structure, Scorer().residue_score(structure, potential).residues, statistics);
            });
          },
          py::arg("path"), py::arg("aliases") = false, py::arg("models") = "first", py::arg("zscores") = false,
          "The energy of each residue of a structure file, as pairscore-residues gives it: a list\n"
          "of (chain, residue number, insertion code, residue name, energy), each pair's energy\n"
          "going half to each of its two residues (models=\"all\": per model, as score_file). With\n"
          "zscores=True each also has its z-score against its residue type (None for a residue not\n"
          "scored); ValueError when the potential has no residue statistics.")
      .def(
          "residue_quality",
          [](const Potential& potential, const py::object& path, bool aliases, const std::string& models) {
            // The path is handed on instead of a structure already scored, because the quality is
            // a mean over several potentials and not a result of this one alone.
            return residue_quality_rows(potential, path_of(path), aliases, all_models(models));
          },
          py::arg("path"), py::arg("aliases") = false, py::arg("models") = "first",
          "The quality of each residue of a structure file, as pairscore-residues gives it: a list\n"
          "of (chain, residue number, insertion code, residue name, quality), the quality the mean\n"
          "of the residue's z-scores with the potentials of the potential directory's quality.txt\n"
          "(the classic and the ranking one for the shipped potentials), over it and 4 residues on\n"
          "each side along its chain: 0 is native-like, above 0.75 (PROBABLY_WRONG_QUALITY)\n"
          "probably wrong; None for a residue not scored. ValueError when a potential it is made\n"
          "from has no residue statistics (or with symmetrize=False).")
      .def(
          "residue_energies",
          [](const Potential& potential, const Names& residue_names, const Names& atom_names,
             const std::vector<long long>& residue_index, const py::object& xyz, const Chains& chains, bool aliases,
             bool zscores) {
            // As in the path form, the statistics come first: a potential without them is reported
            // even when the arrays are faulty too.
            const ResidueStatistics* statistics = zscores ? statistics_or_raise(potential) : nullptr;
            const Structure structure = structure_of_arrays(residue_names, atom_names, residue_index, xyz, chains, aliases);
            // Builds the same rows as the path form from the same calls, so the two differ only in
            // where the structure comes from. The GIL stays held, as the rows are Python objects.
            return residue_rows(structure, Scorer().residue_score(structure, potential).residues, statistics);
          },
          py::arg("residue_names"), py::arg("atom_names"), py::arg("residue_index"), py::arg("xyz"),
          py::arg("chains") = py::none(), py::arg("aliases") = false, py::arg("zscores") = false,
          "The same for atoms given as arrays (see score); the insertion codes are empty.")
      .def_property_readonly(
          "residue_stats",
          [](const Potential& potential) -> py::object {
            // Missing statistics are an ordinary answer here and give None, where
            // statistics_or_raise would raise ValueError; a caller can test this property before
            // asking for z-scores.
            if (const ResidueStatistics* statistics = potential.statistics()) return statistics_dict(*statistics);
            return py::none();
          },
          "The residue statistics of the potential (its residue-stats.txt), or None: residues, a\n"
          "dict of name: (count, mean, sd) of a residue's energy in the training structures, each\n"
          "scored by the potential derived without it; total, (a, b, c) of a native's total\n"
          "against its N residues scored, mean a + b N and spread c N; lengths, the fewest and the\n"
          "most residues of a training structure (the N the fit holds for); structures, counts, form.\n"
          "None also with symmetrize=False (they are those of the pooled potential).")
      .def(
          "chain_energies",
          [](const Potential& potential, const py::object& path, bool aliases, const std::string& models,
             const py::object& sparse) {
            return of_file(path_of(path), aliases, all_models(models), [&](const Structure& structure) {
              // sparse is passed on as a Python object because it has three meanings: True, False,
              // and None, which leaves the choice to the number of chains. A bool parameter would
              // merge None with False.
              return chain_matrix(Scorer().chain_energies(structure, potential), sparse);
            });
          },
          py::arg("path"), py::arg("aliases") = false, py::arg("models") = "first", py::arg("sparse") = py::none(),
          "The energy split by chain: (chains, matrix), the chain identifiers in the order they\n"
          "first appear and an (n, n) matrix, matrix[a, b] for a <= b the energy of the pairs between\n"
          "chains a and b (the diagonal: within a chain), zeros elsewhere; the entries add up to the\n"
          "total, up to the rounding of another order of summation (models=\"all\": per model).\n"
          "The matrix is a float64 NumPy array, or with sparse=True a scipy.sparse.csr_array of the\n"
          "pairs of chains with a scored pair between them (a pairscore.SparseEntries of their row,\n"
          "col and data where scipy is not installed); sparse=None, the default, is sparse=True for\n"
          "more than 4096 chains. A dense matrix of more than 16384 chains raises ValueError.")
      .def(
          "chain_energies",
          [](const Potential& potential, const Names& residue_names, const Names& atom_names,
             const std::vector<long long>& residue_index, const py::object& xyz, const Chains& chains, bool aliases,
             const py::object& sparse) {
            const Structure structure = structure_of_arrays(residue_names, atom_names, residue_index, xyz, chains, aliases);
            // With chains left at None the atoms are all of one chain, so the matrix has a single
            // entry.
            return chain_matrix(Scorer().chain_energies(structure, potential), sparse);
          },
          py::arg("residue_names"), py::arg("atom_names"), py::arg("residue_index"), py::arg("xyz"),
          py::arg("chains") = py::none(), py::arg("aliases") = false, py::arg("sparse") = py::none(),
          "The same for atoms given as arrays, with a chain identifier per atom.")
      .def(
          "residue_pairs",
          [](const Potential& potential, const py::object& path, bool aliases, const std::string& models) {
            return of_file(path_of(path), aliases, all_models(models), [&](const Structure& structure) {
              // The structure goes along with the pairs because the result also names the residues
              // that the rows and columns stand for.
              return residue_pair_matrices(structure, Scorer().residue_pairs(structure, potential));
            });
          },
          py::arg("path"), py::arg("aliases") = false, py::arg("models") = "first",
          "The energy split over pairs of residues, as pairscore-residues --pairs writes it:\n"
          "(residues, energy, contacts), residues a list of (chain, number, insertion code, name)\n"
          "in file order, energy and contacts (n, n) sparse matrices, [a, b] for a <= b the sum of\n"
          "the entries of the scored atom pairs between residues a and b (the diagonal: a residue's\n"
          "own terms) and the number of them closer than 5 A. The energies add up to the total, up\n"
          "to the rounding of another order of summation. The matrices are scipy.sparse.csr_array,\n"
          "or pairscore.SparseEntries (row, col, data, shape) where scipy is not installed\n"
          "(models=\"all\": per model, as score_file).")
      .def(
          "residue_pairs",
          [](const Potential& potential, const Names& residue_names, const Names& atom_names,
             const std::vector<long long>& residue_index, const py::object& xyz, const Chains& chains, bool aliases) {
            const Structure structure = structure_of_arrays(residue_names, atom_names, residue_index, xyz, chains, aliases);
            // The same two calls as in the path form, on a structure made from the arrays, so both
            // forms return the same three parts.
            return residue_pair_matrices(structure, Scorer().residue_pairs(structure, potential));
          },
          py::arg("residue_names"), py::arg("atom_names"), py::arg("residue_index"), py::arg("xyz"),
          py::arg("chains") = py::none(), py::arg("aliases") = false,
          "The same for atoms given as arrays (see score); the insertion codes are empty.")
      .def(
          "interface",
          [](const Potential& potential, const py::object& path, const std::optional<std::string>& groups,
             bool aliases, const std::string& models) {
            // Keeping groups optional tells None from a string, and the two differ in the type
            // they return: a string gives one dict, None a list of dicts.
            return of_file(path_of(path), aliases, all_models(models),
                           [&](const Structure& structure) { return interfaces(structure, potential, groups); });
          },
          py::arg("path"), py::arg("groups") = py::none(), py::arg("aliases") = false, py::arg("models") = "first",
          "The interface between two sides of a structure, as pairscore-interface gives it: with\n"
          "groups=\"A,B:C\" (chains A and B against chain C) a dict of side_a, side_b, energy (the\n"
          "pairs with one atom on each side), contacts (atom pairs between the sides closer than\n"
          "5 A), residues_a, residues_b (residues with a contact), energy_per_contact_residue and\n"
          "residues: (side, chain, number, insertion code, name, energy) for every residue of the\n"
          "sides, its half of each pair that crosses. Without groups, a list of such dicts, one\n"
          "for every pair of chains with a scored pair between them. ValueError when the structure\n"
          "lacks a chain the groups name (models=\"all\": per model).")
      .def(
          "interface",
          [](const Potential& potential, const Names& residue_names, const Names& atom_names,
             const std::vector<long long>& residue_index, const py::object& xyz, const Chains& chains,
             const std::optional<std::string>& groups, bool aliases) {
            // chains has no default in this form, unlike in the other array forms: with every atom
            // in one chain there would be no second side to set against the first.
            const Structure structure = structure_of_arrays(residue_names, atom_names, residue_index, xyz, chains, aliases);
            return interfaces(structure, potential, groups);
          },
          py::arg("residue_names"), py::arg("atom_names"), py::arg("residue_index"), py::arg("xyz"), py::arg("chains"),
          py::arg("groups") = py::none(), py::arg("aliases") = false,
          "The same for atoms given as arrays, with a chain identifier per atom.")
      .def("score_files", &score_files, py::arg("paths"), py::arg("threads") = 1, py::arg("errors") = "raise",
           py::arg("aliases") = false, py::arg("models") = "first",
           "The totals of many structure files, in input order, scored by `threads` threads\n"
           "without the GIL: the same totals as one thread. With errors=\"raise\" it raises as\n"
           "score_file for the first file, in input order, that cannot be scored; with\n"
           "errors=\"skip\" such a file gets None, and the list returned (a Scores, a list) has\n"
           ".errors: a dict from the index of each such file to the exception it would raise.\n"
           "models=\"all\": each file's value is a list of (model number, total). Ctrl-C stops the\n"
           "threads taking files and raises KeyboardInterrupt once each has finished the file in\n"
           "hand (within about a second for files of protein size); nothing is returned.")
      .def("table", &table, py::arg("paths"), py::arg("threads") = 1, py::arg("aliases") = false,
           py::arg("models") = "first", table_doc().c_str());


  m.def(
      "table",
      [](const py::iterable& paths, int threads, const py::object& potential, bool aliases, const std::string& models) {
        // No potential is kept between calls, so each call without one loads the default again; a
        // caller with many calls does better to pass its own. The temporary lives until table has
        // returned, and by then the threads that use it have been joined.
        if (potential.is_none()) return table(default_potential(true, false, false), paths, threads, aliases, models);
        // The cast gives a reference to the Potential inside the Python object, which the argument
        // keeps alive during the call, so the tables are not copied. An object of another type
        // makes the cast throw before any file is read.
        return table(potential.cast<const Potential&>(), paths, threads, aliases, models);
      },
      py::arg("paths"), py::arg("threads") = 1, py::arg("potential") = py::none(), py::arg("aliases") = false,
      py::arg("models") = "first",
      "The rows of pairscore-table for these files (see Potential.table), with the given\n"
      "potential or Potential.default().");
}
