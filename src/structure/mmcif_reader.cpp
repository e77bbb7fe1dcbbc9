#include <array>
#include <optional>
#include <string>

#include "pairscore/io/number_parser.h"
#include "cif_rows.h"
#include "conformer_filter.h"
#include "residue_typer.h"
#include "pairscore/structure/structure.h"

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

bool parse_mmcif_text(std::string_view bytes, Structure& structure, const Log& log) {
  structure.clear();
  std::optional<gemmi::cif::Document> document = read_cif(bytes);
  if (!document) return false;
  for (gemmi::cif::Block& block : document->blocks) {
    gemmi::cif::Table table =
        block.find("_atom_site.", {"Cartn_x", "Cartn_y", "Cartn_z", "?group_PDB", "?label_comp_id", "?auth_comp_id",
                                   "?auth_atom_id", "?label_atom_id", "?auth_asym_id", "?label_asym_id",
                                   "?auth_seq_id", "?label_seq_id", "?pdbx_PDB_ins_code", "?label_alt_id",
                                   "?pdbx_PDB_model_num"});
    if (!table.ok()) continue;
    std::array<std::string, 4> previous_key;
    ResidueTyper typer(log);
    ConformerFilter conformers;
    // Only the first model is read: the rows of the first row's model number.
    std::string first_model;
    if (table.length() > 0) {
      gemmi::cif::Table::Row first_row = table[0];
      first_model = cif_value(first_row, {ModelNumber});
    }
    for (gemmi::cif::Table::Row row : table) {
      // Without a group column every row is an atom row.
      if (row.has(Group) && gemmi::cif::as_string(row[Group]) != "ATOM") continue;
      if (cif_value(row, {ModelNumber}) != first_model) continue;
      std::array<std::string, 4> key = {cif_value(row, {LabelComp, AuthComp}), cif_value(row, {AuthAsym, LabelAsym}),
                                        cif_value(row, {AuthSeq, LabelSeq}), cif_value(row, {InsCode})};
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
    break;  // the first block that has atoms is the structure
  }
  return true;
}

}  // namespace pairscore
