/*
 * Converts structures and scoring results into Python lists, dicts, tuples and matrices. of_file
 * reads a file and hands its structures to a callback, while most of the other functions repackage
 * values that were computed beforehand; interfaces runs the scorer itself. Rows for given sides
 * and for chain pairs found by scoring go through the same two helpers, so both have the same
 * fields. Unusable arguments raise ValueError.
 */
#include "results.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <stdexcept>

#include "arguments.h"
#include "errors.h"
#include "sparse.h"
#include "pairscore/scoring/zscores.h"

namespace py = pybind11;

namespace pairscore::python {

bool all_models(const std::string& models) {
  if (models == "all") return true;
  if (models == "first") return false;
  throw py::value_error("models must be \"first\" or \"all\", not \"" + models + "\"");
}

py::object of_file(const std::string& path, bool aliases, bool all,
                   const std::function<py::object(const Structure&)>& value) {
  // Without `all` the callback's value is returned bare, not in a list, and reading errors are
  // left to structure_of_file.
  if (!all) return value(structure_of_file(path, read_options(aliases, false)));
  py::list models;
  StructureReader reader;
  Structure structure;
  ReadOptions options = read_options(aliases, true);
  // Runs inside read_file, once for each model it delivers. A model with a problem still gets its
  // entry, with None, so the list keeps its number and the callback never sees that model.
  options.each_model = [&](Structure& model) {
    models.append(py::make_tuple(model.model_number, problem_of(model) == ReadProblem::None ? value(model) : py::none()));
  };
  const ReadResult result = reader.read_file(path, structure, options);
  // Checked only after the reading ends, so a failure late in the file raises an error even when
  // earlier models were already collected.
  if (!result.ok()) raise_error(error_for(result, path));
  return models;
}

py::list residue_rows(const Structure& structure, const std::vector<double>& energies,
                      const ResidueStatistics* statistics) {
  py::list rows;
  const std::vector<std::optional<double>> zscores = residue_zscores(structure, energies, statistics);
  for (int r = 0; r < structure.nresidues; ++r) {
    py::tuple row = py::make_tuple(structure.residue_chain[r], structure.residue_number[r],
                                   structure.residue_insertion[r], structure.residue_name[r], energies[r]);
    if (statistics) {
      // Read only when statistics were given; without them the rows keep five fields. A Python
      // tuple cannot grow, so the row with six fields is built anew from the first five.
      const std::optional<double>& z = zscores[static_cast<std::size_t>(r)];
      row = py::make_tuple(row[0], row[1], row[2], row[3], row[4], z ? py::cast(*z) : py::none());
    }
    rows.append(row);
  }
  return rows;
}

py::dict statistics_dict(const ResidueStatistics& s) {
  py::dict residues;
  for (int r = 0; r < ResidueCount; ++r) {
    const ResidueStatistics::Residue& type = s.residues[static_cast<std::size_t>(r)];
    residues[py::str(std::string(ResidueNames[static_cast<std::size_t>(r)]))] =
        py::make_tuple(type.count, type.mean, type.sd);
  }
  py::dict d;
  d["residues"] = residues;
  d["total"] = py::make_tuple(s.total_intercept, s.total_slope, s.total_spread);
  d["structures"] = s.structures;
  d["lengths"] = py::make_tuple(s.shortest, s.longest);
  d["counts"] = s.counts_name;
  d["form"] = form_summary(s.form);
  return d;
}

py::tuple chain_matrix(const ChainEnergies& split, const py::object& sparse) {
  const std::int64_t n = split.size();
  // An explicit True or False overrides the size. With None, 4096 chains still give a dense matrix
  // and 4097 a sparse one.
  const bool as_sparse = sparse.is_none() ? n > DenseChainLimit : sparse.cast<bool>();
  if (as_sparse) {
    SparseEntries entries;
    for (const ChainEnergies::Cell& cell : split.cells) {
      entries.row.push_back(cell.a);
      entries.col.push_back(cell.b);
      entries.value.push_back(cell.energy);
    }
    return py::make_tuple(py::cast(split.chains), sparse_matrix(n, n, entries));
  }
  // The cap is 4 * 4096 = 16384 chains, where the matrix takes 16384 * 16384 * 8 bytes, about 2.1
  // GB. Only an explicit false value for sparse can get here with so many chains, since None has
  // already chosen the sparse form. The size in the message is computed in double.
  if (n > DenseChainLimit * 4)
    throw py::value_error("a dense matrix of " + std::to_string(n) + " chains would take " +
                          std::to_string(static_cast<double>(n) * static_cast<double>(n) * 8 / 1e9) +
                          " GB; pass sparse=True");
  py::array_t<double> matrix({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(n)});
  // A new NumPy array made this way is uninitialised, so the zeros must be written before the
  // cells; chain pairs without a cell keep them.
  std::fill_n(matrix.mutable_data(), n * n, 0.0);
  auto cells = matrix.mutable_unchecked<2>();
  // Unchecked access does no bounds test, so a and b must lie in 0 to n - 1. A cell is assigned,
  // not added, so a repeated pair would keep its last energy.
  for (const ChainEnergies::Cell& cell : split.cells) cells(cell.a, cell.b) = cell.energy;
  return py::make_tuple(py::cast(split.chains), matrix);
}

py::tuple residue_pair_matrices(const Structure& structure, const ResiduePairs& split) {
  py::list residues;
  for (int r = 0; r < structure.nresidues; ++r)
    residues.append(py::make_tuple(structure.residue_chain[r], structure.residue_number[r],
                                   structure.residue_insertion[r], structure.residue_name[r]));
  SparseEntries energies, contacts;
  for (const ResiduePairs::Pair& pair : split.pairs) {
    energies.row.push_back(pair.a);
    energies.col.push_back(pair.b);
    energies.value.push_back(pair.energy);
    // The energy is already stored at this point, so a pair with energy -0.5 and no contacts has
    // an entry in the first matrix and none in the second. The two matrices can therefore differ
    // in which entries they hold.
    if (pair.contacts == 0) continue;
    contacts.row.push_back(pair.a);
    contacts.col.push_back(pair.b);
    contacts.value.push_back(static_cast<double>(pair.contacts));
  }
  // Taken from the structure and not from the pairs, so that row and column r match residues[r]
  // even for a residue without pairs.
  const std::int64_t n = structure.nresidues;
  return py::make_tuple(residues, sparse_matrix(n, n, energies), sparse_matrix(n, n, contacts));
}

namespace {

py::dict interface_fields(const InterfaceSides& sides, double energy, long long contacts, int residues_a,
                          int residues_b) {
  py::dict row;
  row["side_a"] = sides.label(0);
  row["side_b"] = sides.label(1);
  row["energy"] = energy;
  row["contacts"] = contacts;
  row["residues_a"] = residues_a;
  row["residues_b"] = residues_b;
  const int contact_residues = residues_a + residues_b;
  // The mean is over the residues of both sides: energy -12 with 5 and 3 residues gives -12 / 8 =
  // -1.5. With no residues there is nothing to divide by and the field is None.
  row["energy_per_contact_residue"] = contact_residues > 0 ? py::cast(energy / contact_residues) : py::none();
  return row;
}

py::tuple residue_tuple(const Structure& structure, const InterfaceSides& sides, int r, int side, double energy) {
  return py::make_tuple(sides.label(side), structure.residue_chain[r], structure.residue_number[r],
                        structure.residue_insertion[r], structure.residue_name[r], energy);
}

}  // namespace

py::dict interface_row(const Structure& structure, const InterfaceSides& sides, const InterfaceEnergy& result) {
  py::dict row = interface_fields(sides, result.energy, result.contacts, result.residues_a, result.residues_b);
  const std::vector<int> side = sides.of_residues(structure);
  py::list residues;
  for (int r = 0; r < structure.nresidues; ++r) {
    const int s = side[static_cast<std::size_t>(r)];
    // A negative side marks a residue that belongs to neither side and is left out. The others are
    // listed in structure order, with their energy looked up by residue index.
    if (s >= 0) residues.append(residue_tuple(structure, sides, r, s, result.residue_energy[static_cast<std::size_t>(r)]));
  }
  row["residues"] = residues;
  return row;
}

py::object interfaces(const Structure& structure, const Potential& potential,
                      const std::optional<std::string>& groups) {
  Scorer scorer;
  // Given groups return a single dict and the search over chain pairs returns a list, hence the
  // general return type.
  if (groups) {
    InterfaceSides sides;
    try {
      sides = parse_interface_sides(*groups);
    } catch (const std::invalid_argument& error) {
      throw py::value_error(error.what());
    }
    // Tested before scoring, so a chain the structure lacks is reported by name without a scoring
    // pass.
    const std::string missing = sides.missing_in(structure);
    if (!missing.empty()) throw py::value_error("the structure has no chain " + missing);
    return interface_row(structure, sides, scorer.interface(structure, potential, sides.of_residues(structure)));
  }
  // Every pair of chains with a scored pair between them, from one pass.
  const ChainInterfaces all = scorer.chain_interfaces(structure, potential);
  py::list rows;
  for (const ChainInterfaces::Pair& pair : all.pairs) {
    const InterfaceSides sides = all.sides(pair);
    py::dict row = interface_fields(sides, pair.energy, pair.contacts, pair.residues_a, pair.residues_b);
    py::list residues;
    // These entries already carry their residue index, side and energy, so the structure is not
    // scanned again for each pair as interface_row does for its single one.
    for (const ChainInterfaces::SideResidue& r : all.side_residues(pair))
      residues.append(residue_tuple(structure, sides, r.residue, r.side, r.energy));
    row["residues"] = residues;
    rows.append(row);
  }
  return rows;
}

py::dict table_dict(const std::string& path, const TableRow& row, const std::string& form,
                   const std::string& counts) {
  const auto cells = table_cells(path, row, form, counts);
  py::dict d;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    // Cells and column names are matched by position alone, so table_cells must keep the order of
    // TableColumns and return no more cells than it has names. A cell that is neither count,
    // number nor text becomes None, which keeps its column in the dict.
    const TableCell& cell = cells[k];
    d[py::str(std::string(TableColumns[k]))] = cell.kind == TableCell::Count    ? py::cast(cell.count)
                                               : cell.kind == TableCell::Number ? py::cast(cell.number)
                                               : cell.kind == TableCell::Text   ? py::cast(cell.text)
                                                                                : py::none();
  }
  return d;
}

}  // namespace pairscore::python
