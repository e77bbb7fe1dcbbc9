#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pairscore {

// Residue names with their counts, in the order first met.
using NameCounts = std::vector<std::pair<std::string, int>>;

// Adds n to a residue name's count, the name taken without the blanks of its
// columns (" DA" is DA).
void count_name(NameCounts& counts, std::string_view name, int n = 1);

// What a coordinate file holds beyond the atoms that are read: how many
// models it has, and the HETATM residues of its first model (which are
// never scored), by name with their counts in the order first met.
struct FileCensus {
  // MODEL records; for mmCIF the number of model numbers when there are more
  // than one (the PDB form of a single model has no MODEL record).
  int models = 0;
  NameCounts hetero_residues;
};

// The census of PDB text or mmCIF (as the reader tells them apart), from the
// file's text as the reader read it (after decompression).
FileCensus census_of_text(std::string_view text);

}  // namespace pairscore
