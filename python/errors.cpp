/*
 * Turns the library's failures into Python exceptions. A PotentialError goes through
 * raise_potential_error; a ReadResult goes through error_for, whose exception object can be thrown
 * with raise_error or kept by the caller. add_exceptions must have run first, because error_for
 * calls the types it makes, and all of it needs the GIL.
 */
#include "errors.h"

#include <cerrno>
#include <cstring>

namespace py = pybind11;

namespace pairscore::python {

namespace {

// Made once, when the module is imported; they live as long as the interpreter.
PyObject* format_error = nullptr;
PyObject* no_residue_error = nullptr;
PyObject* no_atoms_error = nullptr;

}  // namespace

void add_exceptions(py::module_& module) {
  // With two bases the exception is caught by an except clause for OSError as well as by one for
  // ValueError.
  format_error = PyErr_NewException("pairscore.FormatError", PyTuple_Pack(2, PyExc_OSError, PyExc_ValueError),
                                    nullptr);
  no_residue_error = PyErr_NewException("pairscore.NoResidueError", PyExc_ValueError, nullptr);
  PyObject_SetAttrString(format_error, "__doc__",
                         py::str("A damaged gzip stream, mmCIF that is not valid CIF, or CIF without its data_ line.")
                             .ptr());
  PyObject_SetAttrString(no_residue_error, "__doc__",
                         py::str("A coordinate file from which no residue was read.").ptr());
  // Has to follow the creation of NoResidueError, its base: with a null base PyErr_NewException
  // would derive it from Exception instead.
  no_atoms_error = PyErr_NewException("pairscore.NoAtomsError", no_residue_error, nullptr);
  PyObject_SetAttrString(no_atoms_error, "__doc__",
                         py::str("A coordinate file with residues but no atom to score: only DNA, only waters\n"
                                 "written as ATOM records, coordinates that are not numbers. A NoResidueError, so\n"
                                 "that one except clause skips every file with nothing to score.")
                             .ptr());
  module.attr("FormatError") = py::handle(format_error);
  module.attr("NoResidueError") = py::handle(no_residue_error);
  module.attr("NoAtomsError") = py::handle(no_atoms_error);
}

void raise_potential_error(const PotentialError& error) {
  // Only a file that cannot be opened gets the advice on where to look; every other problem
  // becomes a ValueError with the library's own text.
  if (error.problem == PotentialError::Problem::CannotOpen) {
    PyErr_SetString(PyExc_FileNotFoundError,
                    (std::string(error.what()) +
                     " (pass the directory of amino.dat and kivex.1, or set DATADIR to it for Potential.default())")
                        .c_str());
    // Takes over the error indicator, so the indicator has to be set before this is constructed.
    throw py::error_already_set();
  }
  throw py::value_error(error.what());
}

py::object error_for(const ReadResult& result, const std::string& path) {
  // The tools' words for the file (OSError gives them as its parts).
  const std::string message = read_warning(result, path);
  switch (result.problem) {
    case ReadProblem::CannotOpen:
    case ReadProblem::ReadError: {
      // OSError(errno, text, filename) is the subclass of that errno.
      const int error = result.os_error ? result.os_error : EIO;
      // The three arguments also fill errno, strerror and filename of the exception, which one
      // message would not. A result without an errno counts as EIO.
      return py::handle(PyExc_OSError)(error, read_problem_text(result), path);
    }
    // The errno is fixed here and not taken from result.os_error.
    case ReadProblem::TooLarge: return py::handle(PyExc_OSError)(EFBIG, read_problem_text(result), path);
    case ReadProblem::OutOfMemory: return py::handle(PyExc_MemoryError)(message);
    case ReadProblem::DamagedGzip:
    case ReadProblem::CifSyntax:
    case ReadProblem::CifNoHeader: return py::handle(format_error)(message);
    case ReadProblem::NoAtoms: return py::handle(no_atoms_error)(message);
    // None shares this branch, so a successful result would also come out as NoResidueError:
    // callers test ok() first.
    case ReadProblem::NoResidue:
    case ReadProblem::None: break;
  }
  return py::handle(no_residue_error)(message);
}

void raise_error(const py::object& error) {
  // Raises this very object under its own type, so attributes such as filename are kept.
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
  throw py::error_already_set();
}

}  // namespace pairscore::python
