/*
 * Counts the models of a PDB or mmCIF text and the HETATM residues of its first model, without
 * building a structure. Both readers compare each HETATM row's residue key with that of the HETATM
 * row before it, and pass the name to count_name when the key changes.
 */
#include "pairscore/structure/census.h"

#include <optional>
#include <set>

#include "cif_rows.h"
#include "pairscore/io/line_pieces.h"
#include "pairscore/structure/structure.h"

namespace pairscore {

void count_name(NameCounts& counts, std::string_view name, int n) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // A linear search keeps the names in the order they first appear. With the spaces trimmed, " ZN"
  // and "ZN" share one count.
  for (auto& [seen, total] : counts)
    if (seen == name) {
      total += n;
      return;
    }
  counts.emplace_back(std::string(name), n);
}

namespace {

// (This file is also compiled as C++17, for gemmi's CIF types under clang.)
bool begins(std::string_view line, std::string_view start) { return line.substr(0, start.size()) == start; }

// HETATM residues begin, as ATOM residues do, where the ten columns of the
// residue key (18-27) change.
FileCensus census_of_pdb(std::string_view text) {
  FileCensus census;
  LinePieces lines(text);
  std::string_view line, previous_key;
  bool first_model = true, any_hetero = false;
  while (lines.next(LineBufferSize, line)) {
    if (begins(line, "MODEL")) ++census.models;
    // Reading goes on after the first model, because later MODEL records still have to be counted.
    if (begins(line, "ENDMDL")) first_model = false;
    if (!first_model || !begins(line, "HETATM")) continue;
    const std::string_view key = line.size() > 17 ? line.substr(17, 10) : std::string_view();
    // Without any_hetero, a first line too short for a key would equal the initial empty key and
    // not be counted.
    if (!any_hetero || key != previous_key) count_name(census.hetero_residues, line.size() > 17 ? line.substr(17, 3) : "");
    previous_key = key;
    any_hetero = true;
  }
  return census;
}

FileCensus census_of_mmcif(std::string_view text) {
  FileCensus census;
  std::optional<gemmi::cif::Document> document = read_cif(text);
  if (!document) return census;
  for (gemmi::cif::Block& block : document->blocks) {
    // A question mark makes a column optional. The numbers given to cif_value and has_column below
    // are positions in this list, so its order matters.
    gemmi::cif::Table table = block.find("_atom_site.", {"Cartn_x", "?group_PDB", "?label_comp_id", "?auth_comp_id",
                                                         "?auth_asym_id", "?auth_seq_id", "?pdbx_PDB_ins_code",
                                                         "?pdbx_PDB_model_num"});
    if (!table.ok()) continue;
    std::set<std::string> models;
    std::string first_model, previous_key;
    bool first_row = true, any_hetero = false;
    for (gemmi::cif::Table::Row row : table) {
      const std::string model = cif_value(row, {7});
      // Rows of later models are skipped below but must be counted here first.
      models.insert(model);
      if (first_row) first_model = model;
      first_row = false;
      if (model != first_model || cif_value(row, {1}) != "HETATM") continue;
      const std::string name = cif_value(row, {2, 3});
      // The separators keep neighbouring fields apart: chain "A1" with number "1" differs from "A"
      // with "11".
      const std::string key = name + '\0' + cif_value(row, {4}) + '\0' + cif_value(row, {5}) + '\0' + cif_value(row, {6});
      if (!any_hetero || key != previous_key) count_name(census.hetero_residues, name);
      previous_key = key;
      any_hetero = true;
    }
    // As MODEL records the PDB form of the file has: none for a single model.
    if (table.has_column(7) && models.size() > 1) census.models = static_cast<int>(models.size());
    // Only the first block with coordinates is counted.
    break;
  }
  return census;
}

}  // namespace

FileCensus census_of_text(std::string_view text) {
  return looks_like_mmcif(text) ? census_of_mmcif(text) : census_of_pdb(text);
}

}  // namespace pairscore
