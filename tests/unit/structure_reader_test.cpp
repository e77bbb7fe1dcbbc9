#include "scoring/structure.h"

#include <cmath>

#include "test_support.h"

namespace pairscore {
namespace {

using testing::atom_line;
using testing::stderr_of;
using testing::VerbosityScope;
using namespace std::string_literals;

StructureData parse(const std::string& text) {
  StructureData s;
  parse_pdb_text(text, s);
  return s;
}

TEST(StructureReader, ResidueKeysChainsInsertionCodesAndAltlocs) {
  StructureData s = parse(atom_line("N", "ALA", 1, 0, 0, 0) +
                          atom_line("CA", "ALA", 1, 1, 0, 0, 'A', ' ', 'A') +
                          atom_line("CA", "ALA", 1, 1.1, 0, 0, 'A', ' ', 'B') +  // altloc: same residue
                          "HETATM    1  O   HOH A 100       0.000   0.000   0.000\n" +
                          "TER\n" +
                          atom_line("CA", "ALA", 1, 2, 0, 0) +   // same key after TER/HETATM: same residue
                          atom_line("CA", "ALA", 1, 3, 0, 0, 'B') +  // chain change
                          atom_line("CA", "GLY", 52, 4, 0, 0, 'B') +
                          atom_line("CA", "GLY", 52, 5, 0, 0, 'B', 'A') +  // insertion code
                          atom_line("O", "HOH", 53, 6, 0, 0, 'B') +    // counted, no atoms
                          atom_line("CA", "HSD", 54, 7, 0, 0, 'B') +
                          atom_line("CA", "ALA", 1, 8, 0, 0));          // a key that returns
  EXPECT_EQ(s.nresidues, 7);
  EXPECT_EQ(s.natoms, 9);
  EXPECT_EQ(s.atom_residue, (std::vector<int>{0, 0, 0, 0, 1, 2, 3, 5, 6}));
  EXPECT_EQ(s.residue_name[4], "HOH");
  EXPECT_EQ(s.residue_name[5], "HSD");
  EXPECT_EQ(s.atom_type[7], 44);  // HSD CA is HIS CA
  EXPECT_EQ(s.atom_xyz[2][0], 1.1);
}

TEST(StructureReader, AtomNamesAndFreeFormatCoordinates) {
  std::string line = atom_line("CA", "ALA", 1, 0, 0, 0);
  auto with = [&](std::size_t column, const std::string& text) {
    std::string l = line;
    l.replace(column, text.size(), text);
    return l;
  };
  StructureData s = parse(with(12, "CA  ") + with(12, "N A ") + with(12, "  CB") +
                          with(30, "    12.500-13.250-14.125") +   // fields that touch
                          with(30, "     nan     inf  -1e308") +
                          with(30, "  1.0  2.0  x.0         ") +      // unreadable: not stored
                          "ATOMXY" + atom_line("C", "ALA", 2, 1, 2, 3).substr(6) +  // still an atom line
                          line.substr(0, 30) + "\n" +          // too short for coordinates
                          "ATOM\n");                            // too short for a key
  ASSERT_EQ(s.natoms, 6);
  EXPECT_EQ(s.atom_name[0], "CA");
  EXPECT_EQ(s.atom_name[1], "N");
  EXPECT_EQ(s.atom_name[2], "CB");
  EXPECT_EQ(s.atom_xyz[3], (std::array<double, 3>{12.5, -13.25, -14.125}));
  EXPECT_TRUE(std::isnan(s.atom_xyz[4][0]));
  EXPECT_TRUE(std::isinf(s.atom_xyz[4][1]));
  EXPECT_EQ(s.atom_xyz[4][2], -1e308);
  EXPECT_EQ(s.atom_name[5], "C");
  EXPECT_EQ(s.atom_residue[5], 1);
  EXPECT_EQ(s.nresidues, 4);
}

TEST(StructureReader, ShortLinesAndBinaryBytes) {
  // A first ATOM line too short for a key still begins a residue.
  StructureData s = parse("ATOM\n"s + atom_line("CA", "ALA", 1, 0, 0, 0));
  EXPECT_EQ(s.nresidues, 2);
  EXPECT_EQ(s.atom_residue, std::vector<int>{1});
  // A NUL byte ends the line's text; the rest of the piece is ignored.
  std::string line = atom_line("CA", "ALA", 1, 1, 2, 3);
  std::string cut = line;
  cut[40] = '\0';
  s = parse(cut + line);
  EXPECT_EQ(s.natoms, 1);  // the cut line holds one number only
  EXPECT_EQ(s.atom_xyz[0][2], 3.0);
  std::string garbage;
  for (int k = 0; k < 5000; ++k) garbage += static_cast<char>((k * 7919) % 256);
  s = parse("ATOM" + garbage + "\n" + garbage);
  EXPECT_GE(s.nresidues, 1);
}

TEST(StructureReader, VerboseReportsComeOncePerAtomLine) {
  VerbosityScope verbose(1);
  std::string err = stderr_of([] {
    parse(atom_line("O", "HOH", 1, 0, 0, 0) + atom_line("O", "HOH", 1, 0, 0, 0) +
          atom_line("H", "ALA", 2, 0, 0, 0) + atom_line("CA", "ALA", 2, 0, 0, 0));
  });
  EXPECT_EQ(err, "Unrecognized residue name: HOH\nUnrecognized residue name: HOH\nUnkown atom: ALA H\n");
}

TEST(StructureReader, ASecondFileReplacesTheFirst) {
  StructureData s = parse(atom_line("CA", "ALA", 1, 0, 0, 0) + atom_line("CA", "ALA", 2, 0, 0, 0));
  parse_pdb_text(atom_line("CA", "GLY", 1, 0, 0, 0), s);
  EXPECT_EQ(s.natoms, 1);
  EXPECT_EQ(s.nresidues, 1);
  EXPECT_EQ(s.atom_name.size(), 1u);
}

}  // namespace
}  // namespace pairscore
