#pragma once
// What is read of the _atom_site rows of mmCIF, whoever parses the CIF
// syntax. (Internal to the library.)
#include <array>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "conformer_filter.h"
#include "pairscore/structure/structure_reader.h"
#include "readers.h"
#include "residue_typer.h"

namespace pairscore {

// The _atom_site columns the reader uses, in this order.
enum AtomSiteColumn {
  X, Y, Z, Group, LabelComp, AuthComp, AuthAtom, LabelAtom, AuthAsym, LabelAsym, AuthSeq, LabelSeq, InsCode,
  AltId, ModelNumber, EntityId, AtomSiteColumnCount
};

// Their tags after "_atom_site.", the first three required.
inline constexpr std::array<std::string_view, AtomSiteColumnCount> AtomSiteTags = {
    "Cartn_x",     "Cartn_y",     "Cartn_z",      "group_PDB",     "label_comp_id",     "auth_comp_id",
    "auth_atom_id", "label_atom_id", "auth_asym_id", "label_asym_id", "auth_seq_id",      "label_seq_id",
    "pdbx_PDB_ins_code", "label_alt_id", "pdbx_PDB_model_num", "label_entity_id"};

// The entities of a file's _entity table: all of them, and those of type "polymer".
struct EntityTypes {
  std::set<std::string, std::less<>> known, polymers;
};

// The values of one row, unquoted, "" for a missing value ('?' or '.') and
// for a column the loop does not have.
using AtomSiteRow = std::array<std::string_view, AtomSiteColumnCount>;

// The models of an _atom_site loop: their numbers as written, in the order
// they first appear, and the rows of each, in file order.
struct AtomSiteModels {
  std::vector<std::string> numbers;
  std::vector<std::vector<int>> rows;
};

// The models of `rows` rows whose model numbers number_of(row) gives (a
// view that needs to last only until the next call).
template <typename NumberOf>
AtomSiteModels atom_site_models(int rows, NumberOf&& number_of) {
  AtomSiteModels models;
  std::string last;
  std::size_t current = 0;
  for (int row = 0; row < rows; ++row) {
    const std::string_view number = number_of(row);
    if (models.numbers.empty() || number != last) {
      // Models are usually contiguous; a number seen before continues its model.
      current = 0;
      while (current < models.numbers.size() && models.numbers[current] != number) ++current;
      if (current == models.numbers.size()) {
        models.numbers.emplace_back(number);
        models.rows.emplace_back();
      }
      last = number;
    }
    models.rows[current].push_back(row);
  }
  return models;
}

// Reads the rows of one model of an _atom_site loop, in file order, into a
// structure: atom rows (group ATOM, or without a group column the rows of
// polymer entities) of one conformer of each position; HETATM residues
// counted for the census.
class AtomSiteReader {
 public:
  // `present`: which columns the loop has; `entities`: the file's _entity
  // table, or null when it has none.
  AtomSiteReader(Structure& structure, const ReadOptions& options,
                 const std::array<bool, AtomSiteColumnCount>& present, const EntityTypes* entities);

  // Row `index` of the loop.
  void add(const AtomSiteRow& row, int index);
  // The end of the model: with a verbose log, how many residues and rows the
  // entity rule left out.
  void finish();

 private:
  bool is_atom_row(const AtomSiteRow& row) const;
  // The value of the first of two columns that the loop has.
  std::string_view either(const AtomSiteRow& row, AtomSiteColumn first, AtomSiteColumn second) const {
    return present_[first] ? row[first] : row[second];
  }

  Structure& structure_;
  const ReadOptions& options_;
  std::array<bool, AtomSiteColumnCount> present_;
  const EntityTypes* entities_;
  ResidueTyper typer_;
  ConformerFilter conformers_;
  bool first_row_ = true;
  std::array<std::string, 4> previous_key_, previous_hetero_key_;
  bool any_hetero_ = false;
  int entity_rule_residues_ = 0, entity_rule_rows_ = 0;
  std::string position_;
  std::unordered_map<std::string, int> residue_at_;  // for the records: the residue read at each position
};

// Reads the models of an _atom_site table of `rows` rows into `structure`,
// handing each to `sink`: row `index` is model_of(index)'s (a view that
// needs to last only until the next call), and read_row(index, row) fills
// its values.
void read_atom_site_table(int rows, const std::array<bool, AtomSiteColumnCount>& present,
                          const EntityTypes* entities, const std::function<std::string_view(int)>& model_of,
                          const std::function<void(int, AtomSiteRow&)>& read_row, Structure& structure,
                          const ReadOptions& options, const ModelSink& sink);

}  // namespace pairscore
