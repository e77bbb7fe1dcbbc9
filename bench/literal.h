#pragma once
// The rules of the classic potential written as literally as C allows: the
// kind map read with fgets and sscanf, the counts with fgets and strtod, the
// energies with one pow and one log per cell, PDB text read with fgets and
// sscanf and each atom's kind looked up in the map's list, every pair of atoms
// with a square root. The benchmark checks that the plain reference it
// times pairscore against is no slower than this.
#include <string>
#include <vector>

namespace pairscore::literal {

struct Potential {
  struct Entry {
    char residue[8], atom[8];
    int kind;
  };
  std::vector<Entry> kinds;
  int nkind = 0;
  std::vector<float> energy;  // [kind][kind][bin]
};

// False when a file cannot be opened.
bool load(const std::string& kind_map, const std::string& counts, Potential& potential);

// The total of a PDB text file, false when it cannot be opened.
bool score_file(const std::string& path, const Potential& potential, double& total);

}  // namespace pairscore::literal
