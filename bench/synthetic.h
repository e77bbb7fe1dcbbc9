#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "pairscore/chemistry/residue_table.h"

namespace pairscore::bench {

// A dense, protein-like structure of about `natoms` heavy atoms as PDB text:
// residues of the standard table follow a serpentine path through a cube at
// the packing density of a protein (about one heavy atom per 20 cubic
// angstroms), each atom within 2 angstroms of its residue's site.
inline std::string synthetic_pdb(int natoms, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> jitter(-2.0, 2.0);
  const double spacing = 5.43;  // (8 atoms x 20 A^3)^(1/3)
  const int side = static_cast<int>(std::ceil(std::cbrt(natoms * 20.0) / spacing)) + 1;
  std::string text;
  char line[128];
  int serial = 0, residue_number = 0;
  for (int site = 0; serial < natoms; ++site) {
    int x = site % side, y = (site / side) % side, z = site / (side * side);
    if ((site / side) % 2) x = side - 1 - x;  // serpentine: neighbours along the path are neighbours in space
    if ((site / (side * side)) % 2) y = side - 1 - y;
    const ResidueEntry& residue = ResidueTable[random() % ResidueCount];
    ++residue_number;
    char chain = static_cast<char>('A' + (residue_number / 1000) % 26);
    for (const ResidueAtom& atom : residue) {
      if (serial >= natoms) break;
      std::snprintf(line, sizeof line, "ATOM  %5d  %-3s %3s %c%4d    %8.3f%8.3f%8.3f  1.00  0.00           %c\n",
                    ++serial % 100000, std::string(atom.name).c_str(), std::string(residue.name).c_str(), chain, residue_number % 10000,
                    x * spacing + jitter(random), y * spacing + jitter(random), z * spacing + jitter(random),
                    atom.name[0]);
      text += line;
    }
  }
  return text;
}

// A pair-count file for `nkind` kinds with counts of up to five digits.
inline std::string synthetic_counts(int nkind, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::string text;
  for (int b = 0; b < 30; ++b) {
    text += "bin " + std::to_string(b) + ":\n";
    for (int i = 0; i < nkind; ++i) {
      for (int j = 0; j < nkind; ++j) text += std::to_string(1 + random() % 99999) + (j + 1 < nkind ? " " : "\n");
    }
  }
  text += "reference\n";
  for (int b = 0; b < 30; ++b)
    for (int i = 0; i < nkind; ++i) text += std::to_string(1 + random() % 9999999) + (i + 1 < nkind ? " " : "\n");
  return text;
}

}  // namespace pairscore::bench
