#pragma once
// A coordinate file's atom records in the other format, for a structure
// written in the format its name asks for.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pairscore {

// The text in the other format and, for each of its atom records, the key
// of the record it came from and its own key, as Structure::records names
// records (PDB text: the offset of the line; mmCIF: the row of _atom_site).
struct ConvertedText {
  std::string text;
  struct Key {
    std::size_t from, to;
  };
  std::vector<Key> keys;
};

// mmCIF of the ATOM and HETATM records of PDB text: one _atom_site row per
// record, in file order, with the model's number from its MODEL record. A
// blank chain identifier becomes the first capital letter no chain uses.
ConvertedText mmcif_of_pdb_text(std::string_view pdb);

// PDB text of the _atom_site rows of mmCIF, one ATOM or HETATM record each,
// in MODEL records where there are several models. Nothing, with the reason
// in `problem`, when the text is not valid CIF or a value does not fit the
// fixed columns (a chain identifier of two characters, a coordinate of
// 10,000 or more, a residue number of five digits).
std::optional<ConvertedText> pdb_text_of_mmcif(std::string_view cif, std::string& problem);

}  // namespace pairscore
