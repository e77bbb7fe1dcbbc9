#pragma once
// Sparse matrices for Python: scipy.sparse when it is there, else the entries.
#include <pybind11/pybind11.h>

#include <cstdint>
#include <vector>

namespace pairscore::python {

// The entries of a sparse matrix, in the order given.
struct SparseEntries {
  std::vector<std::int64_t> row, col;
  std::vector<double> value;
};

// A (rows, columns) matrix of these entries (an entry given twice is
// their sum): a scipy.sparse.csr_array when scipy is there, else a
// pairscore.SparseEntries of NumPy arrays (row, col, data, shape), the
// entries as scipy's COO format holds them.
pybind11::object sparse_matrix(std::int64_t rows, std::int64_t columns, const SparseEntries& entries);

// The type SparseEntries of the module, made when it is imported.
void add_sparse_type(pybind11::module_& module);

}  // namespace pairscore::python
