#include "chemistry/residue_table.h"

#include "test_support.h"

namespace pairscore {
namespace {

using testing::stderr_of;
using testing::VerbosityScope;

class ResidueTableTest : public ::testing::Test {
 protected:
  void SetUp() override { build_residue_table(); }
};

TEST_F(ResidueTableTest, NumbersEveryHeavyAtomInTableOrder) {
  EXPECT_EQ(next_atom_type, 167);
  ASSERT_EQ(ResidueTable.size(), 20u);
  EXPECT_EQ(ResidueTable.back().atoms.back().type, 166);
  int expected = 0;
  for (const ResidueEntry& residue : ResidueTable)
    for (const ResidueAtom& atom : residue.atoms) EXPECT_EQ(atom.type, expected++);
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

TEST_F(ResidueTableTest, ReportsOneLinePerFailedLookupWhenVerbose) {
  VerbosityScope verbose(1);
  EXPECT_EQ(stderr_of([] { lookup_atom_type("GLY", "CB"); }), "Unkown atom: GLY CB\n");
  EXPECT_EQ(stderr_of([] { lookup_atom_type("HSD", "OXT"); }), "Unkown atom: HSD OXT\n");
  EXPECT_EQ(stderr_of([] { lookup_atom_type("HOH", "O"); }), "Unrecognized residue name: HOH\n");
  EXPECT_EQ(stderr_of([] { lookup_atom_type("ALA", "CA"); }), "");
}

TEST_F(ResidueTableTest, IsSilentWhenNotVerbose) {
  VerbosityScope quiet(0);
  EXPECT_EQ(stderr_of([] {
              lookup_atom_type("GLY", "CB");
              lookup_atom_type("HOH", "O");
            }),
            "");
}

}  // namespace
}  // namespace pairscore
