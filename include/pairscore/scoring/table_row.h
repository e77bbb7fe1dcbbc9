#pragma once
#include <array>
#include <optional>
#include <string>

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

// The row of a structure as the reader left it after a read that met
// `problem`, scored (when there is something to score) with `potential`.
TableRow table_row(const Structure& structure, ReadProblem problem, const ReadOptions& options, Scorer& scorer,
                   const Potential& potential);

// "MSE:16,HOH:120", or "-" for none.
std::string names_with_counts(const NameCounts& counts);

}  // namespace pairscore
