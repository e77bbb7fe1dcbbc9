#pragma once
// Coordinate text for the tests: records written in their columns, and read back.
#include <cstdio>

#include "pairscore/structure/structure_reader.h"

namespace pairscore::testing {

// The structure of a coordinate file's text, as the reader reads it.
inline Structure parse(const std::string& text, const Log& log = Log::quiet()) {
  Structure structure;
  StructureReader().read_bytes(text, structure, {.log = log});
  return structure;
}

// One ATOM record in the fixed PDB columns.
inline std::string atom_line(const char* name, const char* residue, int number, double x, double y, double z,
                             char chain = 'A', char insertion = ' ', char altloc = ' ') {
  char line[100];
  std::snprintf(line, sizeof line, "ATOM  %5d %-4s%c%-3s %c%4d%c   %8.3f%8.3f%8.3f  1.00  0.00\n", 1,
                (std::string(" ") + name).c_str(), altloc, residue, chain, number, insertion, x, y, z);
  return line;
}

}  // namespace pairscore::testing
