/*
 * Turns the arguments of the Python functions into the library's paths, options and structures. A
 * file's path goes through path_of and is read by structure_of_file with the options read_options
 * made; atoms given as arrays go through structure_of_arrays instead. Both routes return a
 * Structure or raise a Python exception, so they must be called with the GIL held.
 */
#include "arguments.h"

#include <pybind11/numpy.h>

#include <cstdlib>
#include <stdexcept>

#include "errors.h"
#include "pairscore/io/environment.h"
#include "pairscore/structure/atom_arrays.h"

namespace py = pybind11;

namespace pairscore::python {

std::string path_of(const py::handle& path) {
  return py::module_::import("os").attr("fsdecode")(path).cast<std::string>();
}

std::vector<std::string> paths_of(const py::iterable& paths) {
  // A str can itself be iterated, so without this test "a.pdb" would be taken as five paths of one
  // character each.
  if (py::isinstance<py::str>(paths) || py::isinstance<py::bytes>(paths))
    throw py::type_error("paths must be a sequence of paths, not one path");
  std::vector<std::string> out;
  for (const py::handle path : paths) out.push_back(path_of(path));
  return out;
}

Structure structure_of_file(const std::string& path, const ReadOptions& options) {
  StructureReader reader;
  Structure structure;
  const ReadResult result = reader.read_file(path, structure, options);
  // raise_error does not return, so a structure leaves this function only after a successful read.
  if (!result.ok()) raise_error(error_for(result, path));
  return structure;
}

Structure structure_of_arrays(const std::vector<std::string>& residue_names, const std::vector<std::string>& atom_names,
                              const std::vector<long long>& residue_index, const py::object& xyz_object,
                              const std::optional<std::vector<std::string>>& chains, bool aliases) {
  const std::size_t n = atom_names.size();
  if (n == 0) throw py::value_error("no atoms given");
  if (!py::isinstance<py::array>(xyz_object)) throw py::value_error("xyz must be a NumPy array of float64");
  const py::array xyz = py::reinterpret_borrow<py::array>(xyz_object);
  // The numbers are read in place, so the element type must be exactly native float64; a float32
  // array is refused, not converted.
  if (!xyz.dtype().is(py::dtype::of<double>())) throw py::value_error("xyz must be a NumPy array of float64");
  // The number of dimensions is tested first, because shape(1) of a one-dimensional array would
  // itself raise.
  if (xyz.ndim() != 2 || xyz.shape(1) != 3 || static_cast<std::size_t>(xyz.shape(0)) != n)
    throw py::value_error("xyz must have the shape (" + std::to_string(n) + ", 3)");
  AtomArrays atoms;
  atoms.residue_names = residue_names;
  atoms.atom_names = atom_names;
  atoms.residue_numbers = residue_index;
  if (chains) atoms.chains = *chains;
  // Borrowed from xyz, which outlives the call below. The strides, in bytes, let slices and
  // transposed arrays be read without a copy: 24 and 8 for a packed array in C order.
  atoms.xyz = static_cast<const char*>(xyz.data());
  atoms.row_stride = xyz.strides(0);
  atoms.axis_stride = xyz.strides(1);
  atoms.aliases = aliases;
  Structure structure;
  try {
    structure_from_atoms(atoms, structure);
  } catch (const std::invalid_argument& error) {
    throw py::value_error(error.what());
  }
  // As for a file: atoms of which no pair could be made are not scored.
  if (problem_of(structure) != ReadProblem::None) {
    ReadResult result;
    result.problem = problem_of(structure);
    // error_for chooses the exception type; that type is then called again with words that fit
    // arrays, since there is no file to name.
    raise_error(py::handle(error_for(result, "the atoms given").get_type())(
        result.problem == ReadProblem::NoAtoms ? "no protein atoms among the atoms given" : "no residue among the atoms given"));
  }
  return structure;
}

ReadOptions read_options(bool aliases, bool all) {
  ReadOptions options;
  options.aliases = aliases;
  options.all_models = all;
  try {
    if (const std::optional<std::uint64_t> bytes = max_file_bytes_setting()) options.max_file_bytes = *bytes;
  } catch (const SettingError& error) {
    throw py::value_error(error.what());
  }
  return options;
}

}  // namespace pairscore::python
