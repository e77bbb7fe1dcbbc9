/*
 * Turns the outcome of reading one structure into a row of values, and that row into the typed
 * cells of a table line. table_row fills the row in stages and returns as soon as the ReadProblem
 * leaves nothing further to fill, so an unset optional stands for a value that does not exist.
 * table_cells goes by the same ReadProblem to choose between a value, a placeholder and a blank.
 */
#include "pairscore/scoring/table_row.h"

#include <vector>

#include "pairscore/chemistry/residue_aliases.h"

namespace pairscore {

const char* TableRow::status() const {
  switch (problem) {
    case ReadProblem::None: return "ok";
    case ReadProblem::NoResidue:
    case ReadProblem::NoAtoms: return "no-atoms";
    default: return "unreadable";
  }
}

TableRow table_row(const Structure& structure, ReadProblem problem, const ReadOptions& options, Scorer& scorer,
                   const Potential& potential) {
  TableRow row;
  row.problem = problem;
  if (problem != ReadProblem::None && !nothing_to_score(problem)) return row;
  row.model = structure.model_number;
  row.models = structure.file_models;
  row.alternates_skipped = structure.alternates_skipped;
  if (options.aliases) row.residues_aliased = structure.aliased_residues;
  // One set of atom type flags per residue, left empty until the residue's first atom. A second
  // atom of the same type sets the same flag again, so duplicates cannot hide a missing atom.
  std::vector<std::vector<bool>> present(static_cast<std::size_t>(structure.nresidues));
  for (int a = 0; a < structure.natoms; ++a) {
    std::vector<bool>& types = present[static_cast<std::size_t>(structure.atom_residue[a])];
    if (types.empty()) types.resize(AtomTypeCount);
    types[static_cast<std::size_t>(structure.atom_type[a])] = true;
  }
  for (int r = 0; r < structure.nresidues; ++r) {
    const std::vector<bool>& types = present[static_cast<std::size_t>(r)];
    const std::string& name = structure.residue_name[r];
    const int index = find_residue_or_alias(name, options.aliases);
    if (index < 0) {
      // A name the residue table does not know is reported by name, and has no atom list to miss
      // atoms from.
      count_name(row.not_scored, name);
      continue;
    }
    // Adds one for each atom the table lists and the residue lacks: with 5 listed and 4 of them
    // present it adds 1, with no atoms at all it adds 5.
    for (const ResidueAtom& atom : ResidueTable[static_cast<std::size_t>(index)])
      if (types.empty() || !types[static_cast<std::size_t>(atom.type)]) ++row.atoms_missing;
  }
  for (const auto& [name, n] : structure.hetero_residues) count_name(row.not_scored, name, n);
  row.residues_scored = structure.residues_scored();
  if (problem == ReadProblem::NoResidue) {
    row.atoms_missing = 0;  // nothing was read to miss atoms of
    return row;
  }
  row.residues = structure.nresidues;
  if (problem == ReadProblem::NoAtoms) {
    row.residues_scored = 0;  // atoms read, if any, have no coordinates to score
    return row;
  }
  row.atoms = structure.natoms;
  const ScoreParts parts = scorer.score_parts(structure, potential);
  row.total = parts.total;
  row.pair = parts.pair;
  // A term the form lacks stays unset, which keeps it apart from a term whose energy is 0;
  // table_cells shows it as "-".
  for (int t = 0; t < TermCount; ++t)
    if (potential.form().has(static_cast<Term>(t))) row.terms[static_cast<std::size_t>(t)] = parts.terms[static_cast<std::size_t>(t)];
  // With no residue scored there is nothing to divide by, and the value stays unset.
  if (row.residues_scored > 0) row.energy_per_residue = row.total / row.residues_scored;
  if (const ResidueStatistics* statistics = potential.statistics())
    row.zscore = statistics->total_zscore(row.total, row.residues_scored);
  return row;
}

// Joins the names in the order of `counts`: A counted 2 times and B once give "A:2,B:1".
std::string names_with_counts(const NameCounts& counts) {
  if (counts.empty()) return "-";
  std::string text;
  for (const auto& [name, n] : counts) text += (text.empty() ? "" : ",") + name + ":" + std::to_string(n);
  return text;
}

// table_cells places the terms by position, so a reordering of the columns or terms must fail here
// rather than put energies under the wrong heading.
static_assert(TableColumns[16] == TermNames[0] && TableColumns[17] == TermNames[1] && TableColumns[18] == TermNames[2],
              "the terms' columns are named as the terms");

std::array<TableCell, TableColumns.size()> table_cells(const std::string& path, const TableRow& row,
                                                       const std::string& form, const std::string& counts) {
  // A file can be read and still not be scored: its counts are then shown while its energies stay
  // blank.
  const bool read = row.problem == ReadProblem::None || nothing_to_score(row.problem);
  const bool scored = row.problem == ReadProblem::None;
  auto text = [](std::string t) { return TableCell{TableCell::Text, std::move(t)}; };
  // "" where the file gave nothing, `none` where it was read and has no such value.
  auto missing = [&](const char* none = "") { return TableCell{TableCell::Missing, read ? none : ""}; };
  auto count = [&](long long n) { return read ? TableCell{TableCell::Count, {}, n} : missing(); };
  auto number = [&](double x) { return TableCell{TableCell::Number, {}, 0, x}; };
  auto optional_number = [&](const std::optional<double>& x, const char* none) { return x ? number(*x) : missing(none); };
  // In column order: these 16 entries fill cells 0 to 15, the loop below fills the terms from 16
  // on, and cell 19 comes last. A new column shifts the fixed indices.
  std::array<TableCell, TableColumns.size()> cells = {
      text(path),
      text(row.status()),
      scored ? number(row.total) : missing(),
      count(row.models),
      count(row.residues),
      count(row.residues_scored),
      count(row.atoms),
      count(row.atoms_missing),
      count(row.alternates_skipped),
      read && !row.not_scored.empty() ? text(names_with_counts(row.not_scored)) : missing("-"),
      optional_number(row.energy_per_residue, ""),
      optional_number(row.zscore, "-"),
      text(form),
      read && row.residues_aliased ? count(*row.residues_aliased) : missing("-"),
      count(row.model),
      scored ? number(row.pair) : missing(),
  };
  for (int t = 0; t < TermCount; ++t) {
    const std::optional<double>& part = row.terms[static_cast<std::size_t>(t)];
    cells[16 + static_cast<std::size_t>(t)] = !scored ? missing() : part ? number(*part) : missing("-");
  }
  cells[19] = text(counts);
  return cells;
}

}  // namespace pairscore
