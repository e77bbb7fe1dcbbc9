#pragma once
// What the module's functions are given, turned into the library's terms.
#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <vector>

#include "pairscore/structure/structure.h"
#include "pairscore/structure/structure_reader.h"

namespace pairscore::python {

// A path as str, bytes or any os.PathLike.
std::string path_of(const pybind11::handle& path);
std::vector<std::string> paths_of(const pybind11::iterable& paths);

// What to read of a file: the first model or all, with aliases or without,
// and no file larger than $PAIRSCORE_MAX_FILE_SIZE (ValueError when that is
// not a size).
ReadOptions read_options(bool aliases, bool all);

// The first model of a file; raises as the file's error when it cannot be scored.
Structure structure_of_file(const std::string& path, const ReadOptions& options);

// Atoms given one entry per atom, in the order a file would list them.
// `chains`: one chain identifier per atom, or None. Raises NoResidueError
// (NoAtomsError) when none of them is an atom to score.
Structure structure_of_arrays(const std::vector<std::string>& residue_names, const std::vector<std::string>& atom_names,
                              const std::vector<long long>& residue_index, const pybind11::object& xyz,
                              const std::optional<std::vector<std::string>>& chains, bool aliases);

}  // namespace pairscore::python
