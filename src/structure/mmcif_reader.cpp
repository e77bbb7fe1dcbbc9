#include <array>
#include <optional>
#include <string>

#include "atom_site.h"
#include "cif_rows.h"
#include "pairscore/io/number_parser.h"
#include "readers.h"

namespace pairscore {

namespace {

// The first line of the text that is neither blank nor a "#" comment, or
// nothing.
std::optional<std::string_view> first_content_line(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(pos, end - pos);
    std::size_t first = 0;
    while (first < line.size() && is_space(line[first])) ++first;
    if (first < line.size() && line[first] != '#') return line;
    pos = end + 1;
  }
  return std::nullopt;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t k = 0; k < prefix.size(); ++k)
    if ((text[k] >= 'A' && text[k] <= 'Z' ? text[k] | 0x20 : text[k]) != prefix[k]) return false;
  return true;
}

}  // namespace

bool looks_like_mmcif(std::string_view bytes) {
  const std::optional<std::string_view> line = first_content_line(bytes);
  return line && line->substr(0, 5) == "data_";
}

FileFormat format_of(std::string_view bytes) { return looks_like_mmcif(bytes) ? FileFormat::Mmcif : FileFormat::Pdb; }

bool looks_like_headless_cif(std::string_view bytes) {
  std::optional<std::string_view> line = first_content_line(bytes);
  if (!line) return false;
  while (!line->empty() && is_space(line->front())) line->remove_prefix(1);
  // No record of PDB text begins so; CIF's reserved words are of either case.
  return line->front() == '_' || starts_with_ignoring_case(*line, "loop_");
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

ReadProblem read_mmcif_with_gemmi(std::string_view bytes, Structure& structure, const ReadOptions& options,
                                  const ModelSink& sink, std::string& error) {
  std::optional<gemmi::cif::Document> document = read_cif(bytes, &error);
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
    const auto read_row = [&](int index, AtomSiteRow& row) {
      gemmi::cif::Table::Row cif_row = table[static_cast<std::size_t>(index)];
      for (std::size_t k = 0; k < values.size(); ++k) {
        values[k] = cif_value(cif_row, {static_cast<int>(k)});
        row[k] = values[k];
      }
    };
    std::string model_number;
    const auto model_of = [&](int index) {
      gemmi::cif::Table::Row cif_row = table[static_cast<std::size_t>(index)];
      model_number = cif_value(cif_row, {ModelNumber});
      return std::string_view(model_number);
    };
    read_atom_site_table(static_cast<int>(table.length()), present, entities ? &*entities : nullptr, model_of,
                         read_row, structure, options, sink);
    return ReadProblem::None;  // the first block that has atoms is the structure
  }
  structure.clear();
  sink(structure);
  return ReadProblem::None;
}

ReadProblem read_mmcif_text(std::string_view bytes, Structure& structure, const ReadOptions& options,
                            const ModelSink& sink, std::vector<std::uint64_t>& scratch, std::string& error) {
  // The records name rows of gemmi's document, which the structure writer
  // edits: they are read through that document too, not counted by a second
  // parser that would have to agree with it.
  if (!options.records && read_mmcif_fast(bytes, structure, options, sink, scratch)) return ReadProblem::None;
  return read_mmcif_with_gemmi(bytes, structure, options, sink, error);
}

}  // namespace pairscore
