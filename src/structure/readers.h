#pragma once
// The two file formats' readers behind StructureReader. (Internal to the library.)
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pairscore/structure/structure_reader.h"

namespace pairscore {

// Where a reader hands each model it has read; it returns whether to read on.
using ModelSink = std::function<bool(Structure& model)>;

// The coordinates of a PDB atom record as the reader reads them: the three
// fields of columns 31-54 when each holds one number, else three numbers in
// free format from column 31; false when there are not three.
bool read_pdb_coordinates(std::string_view line, std::array<double, 3>& xyz);

// The "ATOM" records of each model of PDB text, one conformer of each
// position in a model: models end at ENDMDL.
ReadProblem read_pdb_text(std::string_view text, Structure& structure, const ReadOptions& options,
                          const ModelSink& sink);

// The _atom_site rows of group ATOM of each model of mmCIF text (the rows of
// one pdbx_PDB_model_num, in the order the numbers first appear), one
// conformer of each position in a model; CifSyntax when the text is not
// valid CIF, with what is wrong in `error`.
ReadProblem read_mmcif_text(std::string_view text, Structure& structure, const ReadOptions& options,
                            const ModelSink& sink, std::vector<std::uint64_t>& scratch, std::string& error);

// The two ways read_mmcif_text reads: straight from the bytes, which
// returns false (before it reads anything) for a text it leaves to gemmi,
// and through gemmi's CIF document, which reads any CIF.
// `scratch` is room that one read leaves to the next.
bool read_mmcif_fast(std::string_view text, Structure& structure, const ReadOptions& options, const ModelSink& sink,
                     std::vector<std::uint64_t>& scratch);
ReadProblem read_mmcif_with_gemmi(std::string_view text, Structure& structure, const ReadOptions& options,
                                  const ModelSink& sink, std::string& error);

}  // namespace pairscore
