#include <array>
#include <optional>
#include <string>

#include "atom_site.h"
#include "cif_rows.h"
#include "pairscore/io/number_parser.h"
#include "readers.h"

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

// The _entity table of a block (a loop, or one entity as pairs); nothing
// when the block has none.
std::optional<EntityTypes> entity_types(gemmi::cif::Block& block) {
  gemmi::cif::Table table = block.find("_entity.", {"id", "?type"});
  if (!table.ok()) return std::nullopt;
  EntityTypes entities;
  for (gemmi::cif::Table::Row row : table) {
    const std::string id = gemmi::cif::as_string(row[0]);
    entities.known.insert(id);
    if (row.has(1) && gemmi::cif::as_string(row[1]) == "polymer") entities.polymers.insert(id);
  }
  return entities;
}

}  // namespace

ReadProblem read_mmcif_text(std::string_view bytes, Structure& structure, const ReadOptions& options,
                            const ModelSink& sink) {
  std::optional<gemmi::cif::Document> document = read_cif(bytes);
  if (!document) return ReadProblem::CifSyntax;
  // The coordinates are required, the other columns optional ("?").
  std::vector<std::string> tags;
  for (std::size_t k = 0; k < AtomSiteTags.size(); ++k) {
    tags.emplace_back(k < 3 ? "" : "?");
    tags.back() += AtomSiteTags[k];
  }
  for (gemmi::cif::Block& block : document->blocks) {
    gemmi::cif::Table table = block.find("_atom_site.", tags);
    if (!table.ok()) continue;
    const std::optional<EntityTypes> entities = entity_types(block);
    std::array<bool, AtomSiteColumnCount> present{};
    for (int k = 0; k < AtomSiteColumnCount; ++k) present[static_cast<std::size_t>(k)] = table.has_column(k);
    std::array<std::string, AtomSiteColumnCount> values;
    AtomSiteRow row;
    auto read_row = [&](int index) {
      gemmi::cif::Table::Row cif_row = table[static_cast<std::size_t>(index)];
      for (int k = 0; k < AtomSiteColumnCount; ++k) {
        const auto column = static_cast<std::size_t>(k);
        values[column] = cif_value(cif_row, {k});
        row[column] = values[column];
      }
    };
    const AtomSiteModels models = atom_site_models(static_cast<int>(table.length()), [&](int index) {
      gemmi::cif::Table::Row cif_row = table[static_cast<std::size_t>(index)];
      return cif_value(cif_row, {ModelNumber});
    });
    const int file_models = present[ModelNumber] && models.numbers.size() > 1 ? static_cast<int>(models.numbers.size()) : 0;
    if (models.numbers.empty()) {  // a loop without rows: one empty model
      structure.clear();
      structure.file_models = options.count_models ? file_models : 0;
      sink(structure);
    }
    for (std::size_t m = 0; m < models.numbers.size(); ++m) {
      structure.clear();
      AtomSiteReader reader(structure, options, present, entities ? &*entities : nullptr);
      for (int index : models.rows[m]) {
        read_row(index);
        reader.add(row, index);
      }
      structure.file_models = options.count_models ? file_models : 0;
      if (!sink(structure)) break;
    }
    return ReadProblem::None;  // the first block that has atoms is the structure
  }
  structure.clear();
  sink(structure);
  return ReadProblem::None;
}

}  // namespace pairscore
