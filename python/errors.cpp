#include "errors.h"

#include <cerrno>
#include <cstring>

namespace py = pybind11;

namespace pairscore::python {

namespace {

// Made once, when the module is imported; they live as long as the interpreter.
PyObject* format_error = nullptr;
PyObject* no_residue_error = nullptr;

}  // namespace

void add_exceptions(py::module_& module) {
  format_error = PyErr_NewException("pairscore.FormatError", PyTuple_Pack(2, PyExc_OSError, PyExc_ValueError),
                                    nullptr);
  no_residue_error = PyErr_NewException("pairscore.NoResidueError", PyExc_ValueError, nullptr);
  PyObject_SetAttrString(format_error, "__doc__", py::str("A damaged gzip stream, or mmCIF that is not valid CIF.").ptr());
  PyObject_SetAttrString(no_residue_error, "__doc__",
                         py::str("A coordinate file from which no residue was read.").ptr());
  module.attr("FormatError") = py::handle(format_error);
  module.attr("NoResidueError") = py::handle(no_residue_error);
}

void raise_potential_error(const PotentialError& error) {
  if (error.problem == PotentialError::Problem::CannotOpen) {
    PyErr_SetString(PyExc_FileNotFoundError,
                    (std::string(error.what()) +
                     " (pass the directory of amino.dat and kivex.1, or set DATADIR to it for Potential.default())")
                        .c_str());
    throw py::error_already_set();
  }
  throw py::value_error(error.what());
}

py::object error_for(const ReadResult& result, const std::string& path) {
  switch (result.problem) {
    case ReadProblem::CannotOpen: {
      // OSError(errno, text, filename) is the subclass of that errno.
      const int error = result.os_error ? result.os_error : EIO;
      return py::handle(PyExc_OSError)(error, std::strerror(error), path);
    }
    case ReadProblem::DamagedGzip: return py::handle(format_error)("damaged or truncated gzip stream: " + path);
    case ReadProblem::CifSyntax: return py::handle(format_error)("not valid CIF: " + path);
    case ReadProblem::NoResidue:
    case ReadProblem::None: break;
  }
  return py::handle(no_residue_error)("no ATOM records in file: " + path);
}

void raise_error(const py::object& error) {
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
  throw py::error_already_set();
}

}  // namespace pairscore::python
