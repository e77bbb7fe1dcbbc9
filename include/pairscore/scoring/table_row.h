#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "pairscore/potential/potential.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/structure/structure.h"
#include "pairscore/structure/structure_reader.h"

namespace pairscore {

// What pairscore-table reports of one structure: its total and what went into it.
struct TableRow {
  ReadProblem problem = ReadProblem::None;  // None: scored; NoResidue, NoAtoms: nothing to score; else unreadable
  double total = 0;
  // The total's parts: the pair table's, and each term's (for the terms the potential has).
  double pair = 0;
  std::array<std::optional<double>, TermCount> terms;
  int model = 1;
  int models = 0;  // MODEL records of the file (Structure::file_models)
  int residues = 0;
  int residues_scored = 0;  // residues with at least one scored atom
  int atoms = 0;
  int atoms_missing = 0;  // heavy atoms the residue table lists for the recognised residues but the file lacks
  int alternates_skipped = 0;
  std::optional<int> residues_aliased;  // when the file was read with aliases
  NameCounts not_scored;                // unknown ATOM residue names, then the HETATM residues
  std::optional<double> energy_per_residue;
  // The total against natives of its length, when the potential has residue statistics.
  std::optional<double> zscore;

  // "ok", "no-atoms" or "unreadable".
  const char* status() const;
};

// The columns of a table of structures, in order: pairscore-table's TSV and
// the Python module's table() rows.
inline constexpr std::array<std::string_view, 20> TableColumns = {
    "file",  "status",           "total", "models", "residues",  "residues_scored", "atoms",
    "atoms_missing",             "alternates_skipped", "not_scored", "energy_per_residue", "zscore",
    "form",  "residues_aliased", "model", "pair",   "burial",    "orientation",     "local",
    "potential"};

// A cell of a row: a text, a count, a number, or nothing (written as `missing`
// in the TSV: "" where the file gave no value, "-" where it has none of the
// kind; None in Python).
struct TableCell {
  enum Kind { Missing, Text, Count, Number } kind = Missing;
  std::string text;  // Text; for Missing, how the TSV writes it
  long long count = 0;
  double number = 0;
};

// The cells of a row, one per column of TableColumns: `path` as given, the
// form and the pair-count file (pair_counts_of) of the potential it was
// scored with. A file that could not be read has only its name, status, form
// and potential.
std::array<TableCell, TableColumns.size()> table_cells(const std::string& path, const TableRow& row,
                                                       const std::string& form, const std::string& counts);

// The row of a structure as the reader left it after a read that met
// `problem`, scored (when there is something to score) with `potential`.
TableRow table_row(const Structure& structure, ReadProblem problem, const ReadOptions& options, Scorer& scorer,
                   const Potential& potential);

// "MSE:16,HOH:120", or "-" for none.
std::string names_with_counts(const NameCounts& counts);

}  // namespace pairscore
