#pragma once
// What is read of the _atom_site rows of mmCIF, whoever parses the CIF
// syntax. (Internal to the library.)
#include <array>
#include <set>
#include <string>
#include <string_view>

#include "conformer_filter.h"
#include "pairscore/structure/structure_reader.h"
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
  std::set<std::string> known, polymers;
};

// The values of one row, unquoted, "" for a missing value ('?' or '.') and
// for a column the loop does not have.
using AtomSiteRow = std::array<std::string_view, AtomSiteColumnCount>;

// Reads the rows of one _atom_site loop, in file order, into a structure:
// the rows of the first row's model number; atom rows (group ATOM, or
// without a group column the rows of polymer entities) of one conformer of
// each position; HETATM residues counted for the census.
class AtomSiteReader {
 public:
  // `present`: which columns the loop has; `entities`: the file's _entity
  // table, or null when it has none.
  AtomSiteReader(Structure& structure, const ReadOptions& options,
                 const std::array<bool, AtomSiteColumnCount>& present, const EntityTypes* entities);

  void add(const AtomSiteRow& row);
  // After the last row.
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
  std::string first_model_;
  std::set<std::string> models_;
  std::array<std::string, 4> previous_key_, previous_hetero_key_;
  bool any_hetero_ = false;
  std::string position_;
};

}  // namespace pairscore
