#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chemistry/residue_table.h"

namespace pairscore {

// Room reserved up front; structures of any size grow beyond it.
constexpr int MaxAtoms = 5000;
constexpr int MaxResidues = 300;

// The structure being scored, as parallel arrays in file order.
struct StructureData {
  std::vector<int> atom_residue;
  std::vector<AtomType> atom_type;
  std::vector<std::string> atom_name;
  std::vector<std::array<double, 3>> atom_xyz;
  std::vector<std::string> residue_name;
  // Where each residue comes from, for per-residue reports: chain, residue
  // number and insertion code as written (PDB columns 22, 23-26 and 27).
  std::vector<std::string> residue_chain, residue_number, residue_insertion;
  int natoms = 0;
  int nresidues = 0;
  // Atom records left out as another conformer than the one read.
  int alternates_skipped = 0;

  void clear();
  void add_residue(std::string_view name, std::string_view chain = {}, std::string_view number = {},
                   std::string_view insertion = {});
  void add_atom(AtomType type, std::string_view name, const std::array<double, 3>& xyz);
};

extern StructureData Structure;

// Reads the coordinate file `name` into `structure` for a program to use.
// Gives the warning line when the file cannot be read or no residue was read
// from it, and nothing when it holds a structure to score.
std::optional<std::string> structure_problem(const std::string& name, StructureData& structure);

// The same, writing the warning to standard error; false when there was one.
bool read_coordinate_file(const std::string& name, StructureData& structure);

// read_coordinate_file into Structure, then the verbose residue and atom counts.
bool read_structure(const std::string& name);

// Reads a coordinate file into `structure` without any message; false when it
// cannot be read. The file may be gzip-compressed (recognised by its first
// two bytes), and PDB text or mmCIF (see looks_like_mmcif).
bool load_structure_file(const std::string& name, StructureData& structure);

// The same from file content in memory.
bool parse_structure_bytes(std::string_view bytes, StructureData& structure);

// The ATOM records of PDB text.
void parse_pdb_text(std::string_view bytes, StructureData& structure);

// True when the first line that is neither blank nor a comment begins with "data_".
bool looks_like_mmcif(std::string_view bytes);

// The _atom_site rows of group ATOM of mmCIF text, in file order; false when
// the text is not valid CIF.
bool parse_mmcif_text(std::string_view bytes, StructureData& structure);

}  // namespace pairscore
