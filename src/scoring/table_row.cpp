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
      count_name(row.not_scored, name);
      continue;
    }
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
  for (int t = 0; t < TermCount; ++t)
    if (potential.form().has(static_cast<Term>(t))) row.terms[static_cast<std::size_t>(t)] = parts.terms[static_cast<std::size_t>(t)];
  if (row.residues_scored > 0) row.energy_per_residue = row.total / row.residues_scored;
  if (const ResidueStatistics* statistics = potential.statistics())
    row.zscore = statistics->total_zscore(row.total, row.residues_scored);
  return row;
}

std::string names_with_counts(const NameCounts& counts) {
  if (counts.empty()) return "-";
  std::string text;
  for (const auto& [name, n] : counts) text += (text.empty() ? "" : ",") + name + ":" + std::to_string(n);
  return text;
}

}  // namespace pairscore
