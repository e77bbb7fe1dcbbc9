#include "atom_site.h"

#include <cmath>

#include "pairscore/io/number_parser.h"

namespace pairscore {

namespace {

// A value of at most eight characters such as "-12.345" through the reader of
// PDB text's coordinate fields (the same value as strtod gives), right-aligned
// in a field of its own; any other through parse_double.
bool read_coordinate(std::string_view text, double& out) {
  if (text.size() <= 8 && !text.empty()) {
    char field[9] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    for (std::size_t k = 0; k < text.size(); ++k) field[8 - text.size() + k] = text[k];
    if (parse_fixed_decimal(field, field + 9, out)) return true;
  }
  return parse_double(text.data(), text.data() + text.size(), out) != nullptr;
}

}  // namespace

AtomSiteReader::AtomSiteReader(Structure& structure, const ReadOptions& options,
                               const std::array<bool, AtomSiteColumnCount>& present,
                               const EntityTypes* entities)
    : structure_(structure),
      options_(options),
      present_(present),
      entities_(entities),
      typer_(options.log, options.aliases) {}

// With a group column, the rows of group ATOM. Without one, the rows of
// polymer entities where the file says of which type a row's entity is,
// and every row where it does not; and the rows of the residue table's amino
// acids whatever their entity, since converters put the residues after a TER
// inside a chain into an entity of their own that is not a polymer.
bool AtomSiteReader::is_atom_row(const AtomSiteRow& row) const {
  const std::string_view name = either(row, LabelComp, AuthComp);
  // Under aliases selenomethionine is read, whether its rows are ATOM or HETATM.
  if (options_.aliases && name == "MSE") return true;
  if (present_[Group]) return row[Group] == "ATOM";
  if (!entities_ || !present_[EntityId]) return true;
  const std::string_view entity = row[EntityId];
  return entities_->polymers.count(entity) > 0 || entities_->known.count(entity) == 0 ||
         find_residue_or_alias(name, options_.aliases) >= 0;
}

void AtomSiteReader::finish() {
  if (options_.log.verbose() && (entity_rule_residues_ || entity_rule_rows_))
    options_.log.write("left out as rows of entities that are not polymers: %d residues, %d atoms\n",
                       entity_rule_residues_, entity_rule_rows_);
}

void AtomSiteReader::add(const AtomSiteRow& row, int index) {
  auto record = [&](int residue) {
    if (options_.records) structure_.records.push_back({static_cast<std::size_t>(index), residue});
  };
  if (first_row_) {
    int number = 0;
    const std::string_view model = row[ModelNumber];
    if (parse_int(model.data(), model.data() + model.size(), number)) structure_.model_number = number;
    first_row_ = false;
  }
  const std::string_view name = either(row, LabelComp, AuthComp), chain = either(row, AuthAsym, LabelAsym),
                         number = either(row, AuthSeq, LabelSeq), insertion = row[InsCode];
  if (!is_atom_row(row)) {
    record(-1);
    // HETATM residues for the census (and, without a group column, those of other entities).
    if (present_[Group] && row[Group] != "HETATM") return;
    std::array<std::string, 4> key = {std::string(name), std::string(chain), std::string(number),
                                      std::string(insertion)};
    const bool new_residue = !any_hetero_ || key != previous_hetero_key_;
    if (!present_[Group]) {
      ++entity_rule_rows_;
      entity_rule_residues_ += new_residue;
    }
    if (new_residue) count_name(structure_.hetero_residues, name);
    previous_hetero_key_ = std::move(key);
    any_hetero_ = true;
    std::array<double, 3> xyz;
    if (options_.hetero_atoms && !is_water(name) && read_coordinate(row[X], xyz[0]) && read_coordinate(row[Y], xyz[1]) &&
        read_coordinate(row[Z], xyz[2]) && std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]))
      structure_.hetero_xyz.push_back(xyz);
    return;
  }
  // The position (chain, number, insertion code) as one key, only for atoms
  // with an alternate location and for the records.
  const bool keyed = !row[AltId].empty() || options_.records;
  if (keyed) {
    position_.clear();
    for (std::string_view part : {chain, number, insertion}) (position_ += part) += '\0';
  }
  if (!row[AltId].empty() && !conformers_.keep(position_, row[AltId])) {
    ++structure_.alternates_skipped;
    if (options_.records) {
      const auto chosen = residue_at_.find(position_);
      record(chosen == residue_at_.end() ? -1 : chosen->second);
    }
    return;
  }
  if (structure_.nresidues == 0 || previous_key_[0] != name || previous_key_[1] != chain ||
      previous_key_[2] != number || previous_key_[3] != insertion) {
    structure_.add_residue(name, chain, number, insertion);
    typer_.begin_residue(name);
    previous_key_ = {std::string(name), std::string(chain), std::string(number), std::string(insertion)};
    if (options_.records) residue_at_[position_] = structure_.nresidues - 1;
  }
  record(structure_.nresidues - 1);
  const std::string_view atom = either(row, AuthAtom, LabelAtom);
  const AtomType type = typer_.type(atom);
  structure_.aliased_residues = typer_.aliased_residues();
  if (type < 0) return;
  std::array<double, 3> xyz;
  if (read_coordinate(row[X], xyz[0]) && read_coordinate(row[Y], xyz[1]) && read_coordinate(row[Z], xyz[2]))
    structure_.add_atom(type, atom, xyz);
}

void read_atom_site_table(int rows, const std::array<bool, AtomSiteColumnCount>& present,
                          const EntityTypes* entities, const std::function<std::string_view(int)>& model_of,
                          const std::function<void(int, AtomSiteRow&)>& read_row, Structure& structure,
                          const ReadOptions& options, const ModelSink& sink) {
  const AtomSiteModels models = atom_site_models(rows, model_of);
  const int file_models = present[ModelNumber] && models.numbers.size() > 1 ? static_cast<int>(models.numbers.size()) : 0;
  if (models.numbers.empty()) {  // a loop without rows: one empty model
    structure.clear();
    structure.file_models = options.count_models ? file_models : 0;
    sink(structure);
  }
  AtomSiteRow row;
  for (std::size_t m = 0; m < models.numbers.size(); ++m) {
    structure.clear();
    AtomSiteReader reader(structure, options, present, entities);
    for (int index : models.rows[m]) {
      read_row(index, row);
      reader.add(row, index);
    }
    reader.finish();
    structure.file_models = options.count_models ? file_models : 0;
    if (!sink(structure)) break;
  }
}

}  // namespace pairscore
