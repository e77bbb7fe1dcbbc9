#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pairscore {

// What a coordinate file holds beyond the atoms that are read: how many
// models it has, and the HETATM residues of its first model (which are
// never scored), by name with their counts in the order first met.
struct FileCensus {
  int models = 0;  // MODEL records (mmCIF: model numbers); 0 for a file without them
  std::vector<std::pair<std::string, int>> hetero_residues;
};

// The census of PDB text or mmCIF (as the reader tells them apart), from the
// file's text as the reader read it (after decompression).
FileCensus census_of_text(std::string_view text);

}  // namespace pairscore
