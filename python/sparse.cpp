/*
 * Hands a sparse matrix to Python. sparse_matrix copies the entries into NumPy arrays and passes
 * them to scipy's csr_array; when scipy.sparse cannot be imported, it fills the namedtuple that
 * add_sparse_type has put on the module. The fallback looks that type up by name at call time, so
 * add_sparse_type has to have run by then.
 */
#include "sparse.h"

#include <pybind11/numpy.h>

namespace py = pybind11;

namespace pairscore::python {

namespace {

template <typename T>
py::array_t<T> array_of(const std::vector<T>& values) {
  // Allocated at full size and then filled, so the array holds its own copy and does not depend on
  // the vector afterwards.
  py::array_t<T> array(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), array.mutable_data());
  return array;
}

}  // namespace

void add_sparse_type(py::module_& module) {
  py::object namedtuple = py::module_::import("collections").attr("namedtuple");
  py::object type = namedtuple("SparseEntries", py::make_tuple("row", "col", "data", "shape"));
  type.attr("__module__") = "pairscore";
  type.attr("__doc__") =
      "A sparse matrix as its entries, where scipy is not installed: NumPy arrays row, col (int64)\n"
      "and data (float64), and shape, as scipy.sparse.coo_array((data, (row, col)), shape) takes them.";
  module.attr("SparseEntries") = type;
}

py::object sparse_matrix(std::int64_t rows, std::int64_t columns, const SparseEntries& entries) {
  const py::tuple shape = py::make_tuple(rows, columns);
  py::array_t<std::int64_t> row = array_of(entries.row), col = array_of(entries.col);
  py::array_t<double> data = array_of(entries.value);
  py::object sparse;
  try {
    sparse = py::module_::import("scipy.sparse");
  } catch (const py::error_already_set& error) {
    // Only a failed import selects the fallback; any other Python error raised while scipy loads
    // goes on to the caller.
    if (!error.matches(PyExc_ImportError)) throw;
    return py::module_::import("pairscore").attr("SparseEntries")(row, col, data, shape);
  }
  return sparse.attr("csr_array")(py::make_tuple(data, py::make_tuple(row, col)), py::arg("shape") = shape);
}

}  // namespace pairscore::python
