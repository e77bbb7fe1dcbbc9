#pragma once
// What the module computes of a structure, as Python values.
#include <pybind11/pybind11.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "pairscore/potential/potential.h"
#include "pairscore/scoring/chain_split.h"
#include "pairscore/scoring/residue_pairs.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/scoring/table_row.h"
#include "pairscore/structure/structure.h"
#include "pairscore/structure/structure_reader.h"

namespace pairscore::python {

// Whether models="all" (every model) or "first"; ValueError for anything else.
bool all_models(const std::string& models);

// value(structure) of the first model of a file, or with `all` a list of
// (model number, value) for every model (None for a model without a
// residue); raises as the file's error when it cannot be scored.
pybind11::object of_file(const std::string& path, bool aliases, bool all,
                         const std::function<pybind11::object(const Structure&)>& value);

// [(chain, number, insertion code, name, energy)] per residue; with
// `statistics`, each with its z-score too (None where there is none).
pybind11::list residue_rows(const Structure& structure, const std::vector<double>& energies,
                            const ResidueStatistics* statistics = nullptr);

// The residue statistics as a dict: residues (name: (count, mean, sd)),
// total (a, b, c of mean a + b N, sd c N), counts, form and structures.
pybind11::dict statistics_dict(const ResidueStatistics& statistics);

// Up to this many chains the matrix of chain energies is a dense array by default.
constexpr std::int64_t DenseChainLimit = 4096;

// (chains, matrix): the chain identifiers and an (n, n) matrix, the energy
// between chains a and b at [a, b] for a <= b (the diagonal within a chain),
// zeros elsewhere: a float64 NumPy array, or with `sparse` True (None: when
// there are more than DenseChainLimit chains) a sparse matrix (see
// sparse_matrix). ValueError for a dense matrix of more than four times
// DenseChainLimit chains.
pybind11::tuple chain_matrix(const ChainEnergies& split, const pybind11::object& sparse);

// The fields of a row of pairscore-interface and the interface energy of
// each residue of the sides.
pybind11::dict interface_row(const Structure& structure, const InterfaceSides& sides, const InterfaceEnergy& result);

// The rows of every pair of chains with a scored pair between them, or of
// the sides given ("A,B:C"; ValueError when the structure lacks a chain).
pybind11::object interfaces(const Structure& structure, const Potential& potential, const std::optional<std::string>& groups);

// The residues (chain, number, insertion code, name) and two (n, n) sparse
// matrices of their pairs a <= b: the energy and the contacts closer than 5 A
// (see sparse_matrix).
pybind11::tuple residue_pair_matrices(const Structure& structure, const ResiduePairs& split);

// A row of pairscore-table as a dict of its columns.
pybind11::dict table_dict(const std::string& path, const TableRow& row, const std::string& form,
                           const std::string& counts);

}  // namespace pairscore::python
