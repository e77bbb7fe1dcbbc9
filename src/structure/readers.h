#pragma once
// The two file formats' readers behind StructureReader. (Internal to the library.)
#include <string_view>

#include "pairscore/structure/structure_reader.h"

namespace pairscore {

// The "ATOM" records of the first model of PDB text, one conformer of each position.
ReadProblem read_pdb_text(std::string_view text, Structure& structure, const ReadOptions& options);

// The _atom_site rows of group ATOM of the first model of mmCIF text, one
// conformer of each position; CifSyntax when the text is not valid CIF.
ReadProblem read_mmcif_text(std::string_view text, Structure& structure, const ReadOptions& options);

}  // namespace pairscore
