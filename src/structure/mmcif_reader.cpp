#include <array>
#include <optional>
#include <set>
#include <string>

#include "cif_rows.h"
#include "conformer_filter.h"
#include "pairscore/io/number_parser.h"
#include "readers.h"
#include "residue_typer.h"

namespace pairscore {

bool looks_like_mmcif(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(pos, end - pos);
    std::size_t first = 0;
    while (first < line.size() && is_space(line[first])) ++first;
    if (first < line.size() && line[first] != '#') return line.substr(0, 5) == "data_";
    pos = end + 1;
  }
  return false;
}

namespace {

enum Column {
  X, Y, Z, Group, LabelComp, AuthComp, AuthAtom, LabelAtom, AuthAsym, LabelAsym, AuthSeq, LabelSeq, InsCode,
  AltId, ModelNumber
};

bool read_coordinate(const std::string& raw, double& out) {
  return parse_double(raw.data(), raw.data() + raw.size(), out) != nullptr;
}

}  // namespace

ReadProblem read_mmcif_text(std::string_view bytes, Structure& structure, const ReadOptions& options) {
  std::optional<gemmi::cif::Document> document = read_cif(bytes);
  if (!document) return ReadProblem::CifSyntax;
  for (gemmi::cif::Block& block : document->blocks) {
    gemmi::cif::Table table =
        block.find("_atom_site.", {"Cartn_x", "Cartn_y", "Cartn_z", "?group_PDB", "?label_comp_id", "?auth_comp_id",
                                   "?auth_atom_id", "?label_atom_id", "?auth_asym_id", "?label_asym_id",
                                   "?auth_seq_id", "?label_seq_id", "?pdbx_PDB_ins_code", "?label_alt_id",
                                   "?pdbx_PDB_model_num"});
    if (!table.ok()) continue;
    std::array<std::string, 4> previous_key, previous_hetero_key;
    bool any_hetero = false;
    ResidueTyper typer(options.log);
    ConformerFilter conformers;
    std::set<std::string> models;
    // Only the first model is read: the rows of the first row's model number.
    std::string first_model;
    if (table.length() > 0) {
      gemmi::cif::Table::Row first_row = table[0];
      first_model = cif_value(first_row, {ModelNumber});
      int number = 0;
      if (parse_int(first_model.data(), first_model.data() + first_model.size(), number)) structure.model_number = number;
    }
    for (gemmi::cif::Table::Row row : table) {
      const std::string model = cif_value(row, {ModelNumber});
      if (options.count_models) models.insert(model);
      if (model != first_model) continue;
      std::array<std::string, 4> key = {cif_value(row, {LabelComp, AuthComp}), cif_value(row, {AuthAsym, LabelAsym}),
                                        cif_value(row, {AuthSeq, LabelSeq}), cif_value(row, {InsCode})};
      // Without a group column every row is an atom row.
      if (row.has(Group) && gemmi::cif::as_string(row[Group]) != "ATOM") {
        if (gemmi::cif::as_string(row[Group]) == "HETATM") {
          if (!any_hetero || key != previous_hetero_key) count_name(structure.hetero_residues, key[0]);
          previous_hetero_key = std::move(key);
          any_hetero = true;
        }
        continue;
      }
      if (!conformers.keep(key[1] + '\0' + key[2] + '\0' + key[3], cif_value(row, {AltId}))) {
        ++structure.alternates_skipped;
        continue;
      }
      if (structure.nresidues == 0 || key != previous_key) {
        structure.add_residue(key[0], key[1], key[2], key[3]);
        typer.begin_residue(key[0]);
        previous_key = std::move(key);
      }
      const std::string name = cif_value(row, {AuthAtom, LabelAtom});
      const AtomType type = typer.type(name);
      if (type < 0) continue;
      std::array<double, 3> xyz;
      if (read_coordinate(row[X], xyz[0]) && read_coordinate(row[Y], xyz[1]) && read_coordinate(row[Z], xyz[2]))
        structure.add_atom(type, name, xyz);
    }
    // As MODEL records the PDB form of the file has: none for a single model.
    if (table.has_column(ModelNumber) && models.size() > 1) structure.file_models = static_cast<int>(models.size());
    break;  // the first block that has atoms is the structure
  }
  return ReadProblem::None;
}

}  // namespace pairscore
