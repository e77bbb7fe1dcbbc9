/*
 * Reads mmCIF text in one pass of the lexer, noting where the needed _atom_site values stand
 * instead of copying them. The scan also collects the _entity table and gives up with nullopt on
 * anything it does not handle. The places are then turned back into views of the same text, row by
 * row, for read_atom_site_table, which builds the models and hands them to the sink. The text must
 * therefore outlive the scan and be the one that was scanned.
 */
#include "atom_site_scan.h"

#include <algorithm>
#include <string>

#include "cif_lexer.h"
#include "cif_loop_values.h"
#include "readers.h"

namespace pairscore {

namespace {

bool starts_with_tag(std::string_view tag, std::string_view prefix) {
  return tag.size() >= prefix.size() && cif_same_tag(tag.substr(0, prefix.size()), prefix);
}

// Where `tag` stands among `tags`, -1 when it is not there.
int tag_index(const std::vector<std::string_view>& tags, std::string_view tag) {
  for (std::size_t k = 0; k < tags.size(); ++k)
    if (cif_same_tag(tags[k], tag)) return static_cast<int>(k);
  return -1;
}

// gemmi refuses a block in which a tag appears twice, in any letter case.
bool has_duplicate_tag(std::vector<std::string_view> tags) {
  // Sorting ignores letter case just as the comparison does, so equal tags end up side by side.
  // The vector is taken by value because the caller's order must not change.
  std::sort(tags.begin(), tags.end(), cif_tag_less);
  return std::adjacent_find(tags.begin(), tags.end(), cif_same_tag) != tags.end();
}

}  // namespace

std::array<bool, AtomSiteColumnCount> AtomSiteScan::present() const {
  std::array<bool, AtomSiteColumnCount> present{};
  // This also reports columns left out of `used` because a preferred one exists; AtomSiteReader
  // makes the same choice and does not look at their empty values.
  for (std::size_t k = 0; k < present.size(); ++k) present[k] = column[k] >= 0;
  return present;
}

std::string_view AtomSiteScan::value_of(std::string_view text, std::uint64_t place) {
  // The low 48 bits are the start and the high 16 the length. Start 100 with length 5 comes back
  // as substr(100, 5); a length of 70000 does not fit, was stored as 0, and the value's end is
  // searched for again.
  const std::size_t start = place & StartBits, length = place >> LengthShift;
  return length ? text.substr(start, length) : cif_value_at(text, start);
}

void AtomSiteScan::read_row(std::string_view text, int index, AtomSiteRow& row) const {
  // The caller reuses the row, so values of the previous one must not linger in columns that are
  // not read.
  row.fill({});
  // Each row takes used.size() places: with 3 columns used, row 2 has places 6 to 8.
  const std::uint64_t* starts = value_starts.data() + static_cast<std::size_t>(index) * used.size();
  for (std::size_t k = 0; k < used.size(); ++k)
    row[static_cast<std::size_t>(used[k])] = cif_unquoted(value_of(text, starts[k]));
}

std::string_view AtomSiteScan::model_number(std::string_view text, int index) const {
  if (model_slot_ < 0) return {};
  return cif_unquoted(
      value_of(text, value_starts[static_cast<std::size_t>(index) * used.size() + static_cast<std::size_t>(model_slot_)]));
}

std::optional<AtomSiteScan> scan_atom_site(std::string_view text, std::vector<std::uint64_t>&& places) {
  CifLexer lexer(text);
  if (lexer.next() != CifToken::DataBlock) return std::nullopt;
  AtomSiteScan scan;
  scan.value_starts = std::move(places);
  // Clearing drops the old places but keeps their capacity for this text.
  scan.value_starts.clear();
  std::vector<std::string_view> tags;  // every tag of the block
  // The _entity table as pairs, or the id and type of each row of its loop.
  std::optional<std::string_view> entity_id, entity_type;
  std::vector<std::pair<std::string_view, std::string_view>> entity_rows;
  bool entity_loop = false;
  CifToken token = lexer.next();
  while (token != CifToken::End) {
    if (token == CifToken::Tag) {
      const std::string_view tag = lexer.raw();
      tags.push_back(tag);
      if (lexer.next() != CifToken::Value) return std::nullopt;  // no value, or not one the scan reads
      if (starts_with_tag(tag, "_atom_site.")) return std::nullopt;
      if (cif_same_tag(tag, "_entity.id")) entity_id = lexer.raw();
      if (cif_same_tag(tag, "_entity.type")) entity_type = lexer.raw();
      token = lexer.next();
      continue;
    }
    // A lexer error or a value without a tag also ends here.
    if (token != CifToken::Loop) return std::nullopt;  // a second data block, or not CIF the scan reads
    // The loop's tags join the block's list for the duplicate check, and are then cut out of it
    // from this index.
    const std::size_t first_tag = tags.size();
    while ((token = lexer.next()) == CifToken::Tag) tags.push_back(lexer.raw());
    const std::vector<std::string_view> loop_tags(tags.begin() + static_cast<std::ptrdiff_t>(first_tag), tags.end());
    if (loop_tags.empty()) return std::nullopt;
    // The token already read is the one after the tags, so the outer loop goes on with it.
    if (token != CifToken::Value) continue;  // a loop without values
    const std::size_t width = loop_tags.size(), last_column = width - 1;
    // raw() is a view into the text, so the pointer difference is the first value's offset.
    const std::size_t first = static_cast<std::size_t>(lexer.raw().data() - text.data());
    std::size_t column = 0;
    auto next_column = [&] { column = column == last_column ? 0 : column + 1; };
    const bool atom_site = tag_index(loop_tags, "_atom_site.Cartn_x") >= 0;
    if (atom_site && tag_index(loop_tags, "_entity.id") >= 0) return std::nullopt;  // one loop for both: gemmi's
    if (atom_site) {
      // Which of the reader's columns each of the loop's is.
      std::vector<int> role(width, -1);
      for (std::size_t k = 0; k < AtomSiteTags.size(); ++k)
        scan.column[k] = tag_index(loop_tags, "_atom_site." + std::string(AtomSiteTags[k]));
      // Of two columns for the same thing the reader takes the first the loop
      // has, and the entity only without a group column: the others' values
      // are not looked at.
      auto read = [&](AtomSiteColumn c) {
        // These preferences must match those of AtomSiteReader's either() and is_atom_row(), or
        // the reader would look at a column that was never filled.
        switch (c) {
          case AuthComp: return scan.column[LabelComp] < 0;
          case LabelAtom: return scan.column[AuthAtom] < 0;
          case LabelAsym: return scan.column[AuthAsym] < 0;
          case LabelSeq: return scan.column[AuthSeq] < 0;
          case EntityId: return scan.column[Group] < 0;
          default: return true;
        }
      };
      for (std::size_t k = 0; k < AtomSiteTags.size(); ++k)
        if (scan.column[k] >= 0 && read(static_cast<AtomSiteColumn>(k)))
          role[static_cast<std::size_t>(scan.column[k])] = static_cast<int>(k);
      // Going through the roles in loop order makes `used` line up with the places pushed below.
      // For columns id, Cartn_x, Cartn_y the roles are -1, X, Y and `used` is X, Y.
      for (int r : role)
        if (r >= 0) {
          // The size before the push is the slot the model number is about to take.
          if (r == ModelNumber) scan.model_slot_ = static_cast<int>(scan.used.size());
          scan.used.push_back(r);
        }
      scan.found = scan.column[X] >= 0 && scan.column[Y] >= 0 && scan.column[Z] >= 0;
      token = read_loop_values(text, first, lexer, [&](std::size_t start, std::size_t length) {
        if (role[column] >= 0) scan.value_starts.push_back(AtomSiteScan::value_place(start, length));
        next_column();
      });
    } else if (const int id_column = tag_index(loop_tags, "_entity.id"); id_column >= 0) {
      entity_loop = true;
      const int type_column = tag_index(loop_tags, "_entity.type");
      token = read_loop_values(text, first, lexer, [&](std::size_t start, std::size_t) {
        // A row's entry has to exist before either of its columns is stored; without a type column
        // the type stays empty.
        if (column == 0) entity_rows.emplace_back();
        if (static_cast<int>(column) == id_column) entity_rows.back().first = cif_value_at(text, start);
        if (static_cast<int>(column) == type_column) entity_rows.back().second = cif_value_at(text, start);
        next_column();
      });
    } else {
      token = read_loop_values(text, first, lexer, [&](std::size_t, std::size_t) { next_column(); });
    }
    // The column is back at 0 only after whole rows: 7 values in a loop of 3 columns leave it at
    // 1.
    if (column != 0) return std::nullopt;  // gemmi: wrong number of values in the loop
  }
  // This also turns down a second loop with Cartn_x, whose columns would have been added to those
  // of the first.
  if (has_duplicate_tag(tags)) return std::nullopt;
  if (!scan.found) {
    // Without all three coordinates, an empty `used` makes rows() 0.
    scan.used.clear();
    scan.value_starts.clear();
  }
  if (entity_loop || entity_id) {
    if (!entity_loop) entity_rows = {{*entity_id, entity_type.value_or(std::string_view())}};
    EntityTypes entities;
    for (const auto& [id, type] : entity_rows) {
      const std::string name(cif_unquoted(id));
      // An entity without a type is known but not a polymer, which is different from an entity the
      // table does not list.
      entities.known.insert(name);
      if (cif_unquoted(type) == "polymer") entities.polymers.insert(name);
    }
    scan.entities = std::move(entities);
  }
  return scan;
}

bool read_mmcif_fast(std::string_view text, Structure& structure, const ReadOptions& options, const ModelSink& sink,
                     std::vector<std::uint64_t>& places) {
  std::optional<AtomSiteScan> scan = scan_atom_site(text, std::move(places));
  // Neither the structure nor the sink has been touched yet, so the caller can still read the text
  // another way.
  if (!scan) return false;
  // The places' room is kept for the next text.
  struct GiveBack {
    std::optional<AtomSiteScan>& scan;
    std::vector<std::uint64_t>& places;
    // Being declared after `scan`, this runs before the scan is destroyed, on every return and
    // also when the sink throws.
    ~GiveBack() { places = std::move(scan->value_starts); }
  } give_back{scan, places};
  if (!scan->found) {
    // A text without atoms still gives the sink one empty structure.
    structure.clear();
    sink(structure);
    return true;
  }
  const auto model_of = [&](int index) { return scan->model_number(text, index); };
  const auto read_row = [&](int index, AtomSiteRow& row) { scan->read_row(text, index, row); };
  read_atom_site_table(scan->rows(), scan->present(),
                       scan->entities ? &*scan->entities : nullptr, model_of, read_row, structure, options, sink);
  return true;
}

}  // namespace pairscore
