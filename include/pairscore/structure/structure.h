#pragma once
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pairscore/chemistry/residue_table.h"

namespace pairscore {

// Room reserved up front; structures of any size grow beyond it.
constexpr int MaxAtoms = 5000;
constexpr int MaxResidues = 300;

// Residue names with their counts, in the order first met.
using NameCounts = std::vector<std::pair<std::string, int>>;

// Whether a residue name is a water's (HOH, WAT, DOD, H2O), blanks aside.
bool is_water(std::string_view name);

// Adds n to a residue name's count, the name taken without the blanks of its
// columns (" DA" is DA).
void count_name(NameCounts& counts, std::string_view name, int n = 1);

// One model of a coordinate file, as parallel arrays in file order: the
// atoms that are scored and every residue begun, scored or not.
struct Structure {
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

  // What the file holds beyond the atoms read, for reports.
  // The model's number: the MODEL record's serial (mmCIF pdbx_PDB_model_num), 1 without models.
  int model_number = 1;
  // Atom records left out as another conformer than the one read.
  int alternates_skipped = 0;
  // The HETATM residues of the model (never scored), by name.
  NameCounts hetero_residues;
  // When the reader was asked to: the atoms of those residues but waters'
  // (HOH, WAT, DOD), with coordinates that are numbers.
  std::vector<std::array<double, 3>> hetero_xyz;
  // Residues read through an alias (when the reader was asked to read them).
  int aliased_residues = 0;
  // MODEL records in the file (for mmCIF the number of model numbers when
  // there are more than one), when the reader was asked to count them.
  int file_models = 0;

  // When the reader was asked to: every atom record of the model (ATOM and
  // HETATM lines of PDB text, by the offset of the line in the text read;
  // _atom_site rows of mmCIF, by their row), and the residue it belongs to,
  // or -1 for a record of no residue read (HETATM, say). Records of another
  // conformer belong to the residue read at their position.
  struct Record {
    std::size_t at;
    int residue;
  };
  std::vector<Record> records;

  void clear();
  // Room for `atoms` atoms and `residues` residues, as a reader that knows
  // about how many are coming asks for: the arrays then grow once instead of
  // by doubling, and no memory is filled twice.
  void reserve(int atoms, int residues);
  void add_residue(std::string_view name, std::string_view chain = {}, std::string_view number = {},
                   std::string_view insertion = {});
  void add_atom(AtomType type, std::string_view name, const std::array<double, 3>& xyz);

  // For each residue, whether it has an atom stored (the residues scored).
  std::vector<bool> residues_with_atoms() const;
  // How many residues have an atom stored.
  int residues_scored() const;
};

}  // namespace pairscore
