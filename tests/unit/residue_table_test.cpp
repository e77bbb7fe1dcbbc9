/*
 * Checks the residue table and the two lookups over it. Atom types number the table's atoms
 * consecutively from 0 in table order, and the cases pin names to those numbers, with -1 for a
 * name the table lacks. Names must match exactly, case and spaces included, while HSD and HSE
 * resolve to the entry of HIS. The remaining tests capture stderr to fix the wording of the
 * messages and their absence without Verbose.
 */
#include "pairscore/chemistry/residue_table.h"

#include "test_support.h"

namespace pairscore {
namespace {

using testing::stderr_of;
using testing::Verbose;

TEST(ResidueTableTest, NumbersEveryHeavyAtomInTableOrder) {
  int expected = 0;
  for (const ResidueEntry& residue : ResidueTable)
    for (const ResidueAtom& atom : residue) EXPECT_EQ(atom.type, expected++);
  // One past the last type: TYR OH, the table's last atom, is 166.
  EXPECT_EQ(expected, 167);
  EXPECT_EQ(ResidueTable[18].atom_count, 14);  // TRP
  EXPECT_EQ(ResidueTable[5].atom(3).name, "O");  // GLY has no CB
  struct Case {
    const char* residue;
    const char* atom;
    AtomType type;
  } cases[] = {{"ALA", "N", 0},    {"GLY", "CA", 40},   {"HIS", "NE2", 52}, {"TRP", "CH2", 154},
               {"TYR", "OH", 166}, {"HSD", "NE2", 52},  {"HSE", "NE2", 52}, {"ILE", "CD1", 60},
               {"THR", "OG1", 132}, {"THR", "CG2", 133}, {"ILE", "CD", -1},  {"GLY", "CB", -1},
               {"ALA", "H", -1},   {"ALA", "OXT", -1},  {"ALA", "", -1},    {"ala", "N", -1},
               {" ALA", "N", -1},  {"ALA ", "N", -1},   {"AL", "N", -1},    {"ALA", "n", -1}};
  for (const Case& c : cases) EXPECT_EQ(lookup_atom_type(c.residue, c.atom), c.type) << c.residue << " " << c.atom;
  EXPECT_EQ(lookup_residue("ALA"), 0);
  EXPECT_EQ(lookup_residue("HIS"), 6);
  EXPECT_EQ(lookup_residue("HSE"), 6);
  EXPECT_EQ(lookup_residue("TYR"), 19);
}

// The message repeats the residue name as the caller gave it, HSD and not HIS. An unknown residue
// is reported without the atom.
TEST(ResidueTableTest, ReportsOneLinePerFailedLookupWhenVerbose) {
  EXPECT_EQ(stderr_of([] { lookup_atom_type("GLY", "CB", Verbose); }), "Unkown atom: GLY CB\n");
  EXPECT_EQ(stderr_of([] { lookup_atom_type("HSD", "OXT", Verbose); }), "Unkown atom: HSD OXT\n");
  EXPECT_EQ(stderr_of([] { lookup_atom_type("HOH", "O", Verbose); }), "Unrecognized residue name: HOH\n");
  EXPECT_EQ(stderr_of([] { lookup_atom_type("ALA", "CA", Verbose); }), "");
}

TEST(ResidueTableTest, IsSilentWhenNotVerbose) {
  EXPECT_EQ(stderr_of([] {
              lookup_atom_type("GLY", "CB");
              lookup_atom_type("HOH", "O");
            }),
            "");
}

}  // namespace
}  // namespace pairscore
