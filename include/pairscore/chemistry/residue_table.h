#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pairscore/io/log.h"

namespace pairscore {

// One heavy atom of one standard residue, 0..166; -1 means none.
using AtomType = int;

constexpr int ResidueCount = 20;
constexpr int AtomTypeCount = 167;
constexpr int MaxResidueAtoms = 14;  // TRP

inline constexpr std::array<std::string_view, ResidueCount> ResidueNames = {
    "ALA", "CYS", "ASP", "GLU", "PHE", "GLY", "HIS", "ILE", "LYS", "LEU",
    "MET", "ASN", "PRO", "GLN", "ARG", "SER", "THR", "VAL", "TRP", "TYR"};

struct ResidueAtom {
  AtomType type;
  std::string_view name;
};

struct ResidueEntry {
  int index;
  std::string_view name;
  int atom_count;
  std::array<ResidueAtom, MaxResidueAtoms> atom_list;

  constexpr const ResidueAtom* begin() const { return atom_list.data(); }
  constexpr const ResidueAtom* end() const { return atom_list.data() + atom_count; }
  constexpr const ResidueAtom& atom(int k) const { return atom_list[static_cast<std::size_t>(k)]; }
};

namespace detail {

// Side-chain atoms beyond CB, in table order, for each residue of ResidueNames.
inline constexpr const char* SideChains[ResidueCount][10] = {
    {},                                                           // ALA
    {"SG"},                                                       // CYS
    {"CG", "OD1", "OD2"},                                         // ASP
    {"CG", "CD", "OE1", "OE2"},                                   // GLU
    {"CG", "CD1", "CD2", "CE1", "CE2", "CZ"},                     // PHE
    {},                                                           // GLY
    {"CG", "ND1", "CD2", "CE1", "NE2"},                           // HIS
    {"CG1", "CG2", "CD1"},                                        // ILE
    {"CG", "CD", "CE", "NZ"},                                     // LYS
    {"CG", "CD1", "CD2"},                                         // LEU
    {"CG", "SD", "CE"},                                           // MET
    {"CG", "OD1", "ND2"},                                         // ASN
    {"CG", "CD"},                                                 // PRO
    {"CG", "CD", "OE1", "NE2"},                                   // GLN
    {"CG", "CD", "NE", "CZ", "NH1", "NH2"},                       // ARG
    {"OG"},                                                       // SER
    {"OG1", "CG2"},                                               // THR
    {"CG1", "CG2"},                                               // VAL
    {"CG", "CD1", "CD2", "NE1", "CE2", "CE3", "CZ2", "CZ3", "CH2"},  // TRP
    {"CG", "CD1", "CD2", "CE1", "CE2", "CZ", "OH"},               // TYR
};

// Every residue: N, CA, C, O, then CB unless GLY, then its side chain; the
// atom types are handed out one after another in table order.
constexpr std::array<ResidueEntry, ResidueCount> build_residue_table() {
  std::array<ResidueEntry, ResidueCount> table{};
  AtomType next = 0;
  for (int i = 0; i < ResidueCount; ++i) {
    ResidueEntry& residue = table[static_cast<std::size_t>(i)];
    residue.index = i;
    residue.name = ResidueNames[static_cast<std::size_t>(i)];
    residue.atom_count = 0;
    auto add = [&](std::string_view name) { residue.atom_list[static_cast<std::size_t>(residue.atom_count++)] = {next++, name}; };
    for (std::string_view backbone : {"N", "CA", "C", "O"}) add(backbone);
    if (residue.name != "GLY") add("CB");
    for (const char* const* side = SideChains[i]; *side; ++side) add(*side);
  }
  return table;
}

}  // namespace detail

// The 20 standard residues and their heavy atoms, numbered 0..166 in table order.
inline constexpr std::array<ResidueEntry, ResidueCount> ResidueTable = detail::build_residue_table();

static_assert(ResidueTable.back().atom(ResidueTable.back().atom_count - 1).type == AtomTypeCount - 1);

// The residue index (0..19) of an atom type, and the atom's position in its
// residue's list (N 0, CA 1, C 2, O 3, CB 4 unless GLY).
struct TypePlace {
  int residue;
  int position;
};
namespace detail {
constexpr std::array<TypePlace, AtomTypeCount> build_type_places() {
  std::array<TypePlace, AtomTypeCount> places{};
  for (const ResidueEntry& residue : ResidueTable)
    for (int k = 0; k < residue.atom_count; ++k)
      places[static_cast<std::size_t>(residue.atom(k).type)] = {residue.index, k};
  return places;
}
}  // namespace detail
inline constexpr std::array<TypePlace, AtomTypeCount> TypePlaces = detail::build_type_places();

// Residue index 0..19, or -1 (reported when verbose). "HSD" and "HSE" are HIS.
int lookup_residue(std::string_view residue_name, const Log& log = {});

// AtomType of the named atom of the named residue, or -1 (reported when verbose).
AtomType lookup_atom_type(std::string_view residue_name, std::string_view atom_name, const Log& log = {});

// The same lookups without any report, for callers that report on their own.
int find_residue(std::string_view residue_name);
AtomType find_atom_type(int residue_index, std::string_view atom_name);

// A name of at most four characters as one number, its bytes (the first in
// the lowest) and its length: two such names are equal exactly when their
// keys are. Every name of the table has at most four characters; a longer
// name has a key that matches none.
using NameKey = std::uint64_t;
constexpr std::size_t LongestKeyName = 4;
constexpr NameKey name_key(std::string_view name) {
  if (name.size() > LongestKeyName) return NameKey{0xFF} << 32;
  NameKey key = NameKey{name.size()} << 32;
  for (std::size_t k = 0; k < name.size(); ++k) key |= NameKey{static_cast<unsigned char>(name[k])} << (8 * k);
  return key;
}
// find_atom_type by the key of the atom's name.
AtomType find_atom_type_by_key(int residue_index, NameKey key);

}  // namespace pairscore
