/*
 * Feeds small coordinate texts to StructureReader and compares the filled Structure with values
 * worked out by hand: residues, atoms, coordinates, skipped conformers, models and reported
 * problems. PDB text is built in fixed columns by atom_line, mmCIF text from a list of tags and
 * rows, and both end in read_bytes, directly or through parse or all_models_of. Two rules run
 * through the expected numbers: a residue begins where an atom line's key differs from the key
 * before it, and a line may begin a residue without storing an atom. The last test checks the
 * parsing and printing of byte sizes.
 */
#include "pairscore/structure/structure.h"

#include "pairscore/io/byte_size.h"
#include "pairscore/io/gzip.h"
#include "pairscore/structure/structure_reader.h"

#include <cmath>

#include "test_support.h"
#include "test_structures.h"

namespace pairscore {
namespace {

using testing::atom_line;
using testing::stderr_of;
using namespace std::string_literals;

using testing::parse;

TEST(StructureReader, ResidueKeysChainsAndInsertionCodes) {
  Structure s = parse(atom_line("N", "ALA", 1, 0, 0, 0) +
                          atom_line("CA", "ALA", 1, 1, 0, 0) +
                          atom_line("CB", "ALA", 1, 1.1, 0, 0) +
                          "HETATM    1  O   HOH A 100       0.000   0.000   0.000\n" +
                          "TER\n" +
                          atom_line("CA", "ALA", 1, 2, 0, 0) +   // same key after TER/HETATM: same residue
                          atom_line("CA", "ALA", 1, 3, 0, 0, 'B') +  // chain change
                          atom_line("CA", "GLY", 52, 4, 0, 0, 'B') +
                          atom_line("CA", "GLY", 52, 5, 0, 0, 'B', 'A') +  // insertion code
                          atom_line("O", "HOH", 53, 6, 0, 0, 'B') +    // counted, no atoms
                          atom_line("CA", "HSD", 54, 7, 0, 0, 'B') +
                          atom_line("CA", "ALA", 1, 8, 0, 0));          // a key that returns
  // The keys in order are A ALA 1, B ALA 1, B GLY 52, B GLY 52A, B HOH 53, B HSD 54 and A ALA 1
  // again, which makes seven. A key is compared with the previous one, not looked up among all
  // earlier ones, so the returning A ALA 1 is a new residue. Ten ATOM lines less the one of HOH
  // leave nine atoms.
  EXPECT_EQ(s.nresidues, 7);
  EXPECT_EQ(s.natoms, 9);
  // Residue 4 is missing here because HOH takes a residue index but stores no atom, so the indices
  // may have gaps.
  EXPECT_EQ(s.atom_residue, (std::vector<int>{0, 0, 0, 0, 1, 2, 3, 5, 6}));
  EXPECT_EQ(s.residue_name[4], "HOH");
  EXPECT_EQ(s.residue_name[5], "HSD");
  EXPECT_EQ(s.atom_type[7], 44);  // HSD CA is HIS CA
  // Compared exactly: the text 1.100 must give the double nearest to 1.1, which a detour through
  // float would not.
  EXPECT_EQ(s.atom_xyz[2][0], 1.1);
}

// What is read of files with several models and alternate locations: the
// x coordinates of the atoms kept, and the residues begun.
struct LayoutCase {
  const char* what;
  std::string text;
  // The atom lines of a case have different x values, so this list shows which lines were kept and
  // in what order.
  std::vector<double> xs;
  int nresidues;
  // Counts lines, not positions: two atoms of one residue that each have a second conformer give
  // 2.
  int alternates_skipped;
};

std::vector<double> xs_of(const Structure& s) {
  std::vector<double> xs;
  for (const auto& xyz : s.atom_xyz) xs.push_back(xyz[0]);
  return xs;
}

TEST(StructureReader, OneModelAndOneConformer) {
  // Puts the indicator before the chain, so that most cases can leave the chain out; y, z and the
  // insertion code stay fixed.
  auto alt = [](const char* name, const char* residue, int number, double x, char altloc, char chain = 'A') {
    return atom_line(name, residue, number, x, 0, 0, chain, ' ', altloc);
  };
  // A position is chain, number and insertion code without the residue name, which is why SER 22 B
  // and C are skipped once PRO 22 A has fixed A. In the case of the skipped line, the keys read
  // are ALA 1, GLY 2, GLY 2, hence two residues; had the skipped ALA 1 counted as the previous
  // key, the last line would begin a third. In the last case the short line has a key unlike its
  // neighbours, so it begins a residue of its own and makes the following ALA 1 a third, with no
  // atom stored for it.
  const LayoutCase cases[] = {
      {"only the first model",
       "MODEL        1\n" + alt("CA", "ALA", 1, 1, ' ') + "ENDMDL\nMODEL        2\n" + alt("CA", "ALA", 1, 2, ' ') + "ENDMDL\n",
       {1}, 1, 0},
      {"an ENDMDL without MODEL ends the reading too", alt("CA", "ALA", 1, 1, ' ') + "ENDMDL\n" + alt("CA", "GLY", 2, 2, ' '),
       {1}, 1, 0},
      {"the first indicator of a position is read", alt("CA", "ALA", 1, 1, 'A') + alt("CA", "ALA", 1, 2, 'B') +
       alt("CB", "ALA", 1, 3, 'A') + alt("CB", "ALA", 1, 4, 'B'), {1, 3}, 1, 2},
      {"whichever letter it is", alt("CA", "ALA", 1, 1, 'B') + alt("CA", "ALA", 1, 2, 'A'), {1}, 1, 1},
      {"lines without an indicator are always read", alt("N", "ALA", 1, 0, ' ') + alt("CA", "ALA", 1, 1, 'A') +
       alt("CA", "ALA", 1, 2, 'B') + alt("C", "ALA", 1, 3, ' '), {0, 1, 3}, 1, 1},
      {"each position fixes its own", alt("CA", "ALA", 1, 1, 'B') + alt("CA", "ALA", 1, 2, 'A') +
       alt("CA", "GLY", 2, 3, 'A') + alt("CA", "GLY", 2, 4, 'B') + alt("CA", "GLY", 2, 5, 'B', 'C'), {1, 3, 5}, 3, 2},
      {"microheterogeneity: the other residue name is no residue", alt("CA", "PRO", 22, 1, 'A') +
       alt("CA", "SER", 22, 2, 'B') + alt("CB", "SER", 22, 3, 'C') + alt("CA", "GLU", 23, 4, ' '), {1, 4}, 2, 2},
      {"a skipped line does not change the previous key", alt("CA", "ALA", 1, 1, 'A') + alt("CA", "GLY", 2, 2, ' ') +
       alt("CB", "ALA", 1, 3, 'B') + alt("C", "GLY", 2, 4, ' '), {1, 2, 4}, 2, 1},
      {"a line too short for column 17 has no indicator", alt("CA", "ALA", 1, 1, 'A') + "ATOM      1  CA \n" +
       alt("CA", "ALA", 1, 2, ' '), {1, 2}, 3, 0},
  };
  for (const LayoutCase& c : cases) {
    Structure s = parse(c.text);
    EXPECT_EQ(xs_of(s), c.xs) << c.what;
    EXPECT_EQ(s.nresidues, c.nresidues) << c.what;
    EXPECT_EQ(s.alternates_skipped, c.alternates_skipped) << c.what;
  }
}

TEST(StructureReader, SkippedConformersDrawNoVerboseReport) {
  std::string err = stderr_of([] {
    // The second line shares position A 1 with the first but has indicator B. Were it read, its
    // name HOH would draw a report of an unrecognized residue, so the empty output shows that the
    // choice of conformer comes before the name is looked up.
    parse(atom_line("CA", "ALA", 1, 0, 0, 0, 'A', ' ', 'A') + atom_line("CA", "HOH", 1, 0, 0, 0, 'A', ' ', 'B'),
          testing::Verbose);
  });
  EXPECT_EQ(err, "");
}

// mmCIF rows with the columns that tell models and conformers apart.
std::string cif_rows(const std::string& rows, bool with_group = true) {
  std::string text = "data_t\nloop_\n";
  // Values in a CIF loop are matched to tags by their order, so without this tag the rows must
  // leave out the leading ATOM or HETATM too.
  if (with_group) text += "_atom_site.group_PDB\n";
  text += "_atom_site.label_atom_id\n_atom_site.label_alt_id\n_atom_site.label_comp_id\n_atom_site.auth_asym_id\n"
          "_atom_site.auth_seq_id\n_atom_site.pdbx_PDB_ins_code\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n"
          "_atom_site.Cartn_z\n_atom_site.pdbx_PDB_model_num\n";
  return text + rows;
}

TEST(MmcifReader, OneModelAndOneConformer) {
  // In the first case the first row sets model 2, so x = 3 of model 3 is passed over although more
  // rows of model 2 follow; the kept keys ALA 1, GLY 2, ALA 1 make three residues. In the second,
  // B is fixed at A 1, so both the A row of ALA and that of SER are skipped, while insertion code
  // B makes the GLY row a position of its own, free to choose A.
  const LayoutCase cases[] = {
      {"only the rows of the first row's model", cif_rows("ATOM CA . ALA A 1 ? 1 0 0 2\nATOM CA . GLY A 2 ? 2 0 0 2\n"
                                                           "ATOM CA . ALA A 1 ? 3 0 0 3\nATOM CB . ALA A 1 ? 4 0 0 2\n"),
       {1, 2, 4}, 3, 0},
      {"the first alt id of a position; '.' and '?' mean none",
       cif_rows("ATOM N . ALA A 1 ? 0 0 0 1\nATOM CA B ALA A 1 ? 1 0 0 1\nATOM CA A ALA A 1 ? 2 0 0 1\n"
                "ATOM CB ? ALA A 1 ? 3 0 0 1\nATOM CA A SER A 1 ? 4 0 0 1\nATOM CA A GLY A 1 B 5 0 0 1\n"),
       {0, 1, 3, 5}, 2, 2},
      {"without group_PDB every row is an atom row", cif_rows("CA . ALA A 1 ? 1 0 0 1\nCA . GLY A 2 ? 2 0 0 1\n", false),
       {1, 2}, 2, 0},
      {"HETATM rows are not", cif_rows("HETATM CA . ALA A 1 ? 1 0 0 1\nATOM CA . GLY A 2 ? 2 0 0 1\n"), {2}, 1, 0},
  };
  for (const LayoutCase& c : cases) {
    Structure s;
    // A failed read ends the test here, with the case named, before its results are compared.
    ASSERT_TRUE(StructureReader().read_bytes(c.text, s).ok()) << c.what;
    EXPECT_EQ(xs_of(s), c.xs) << c.what;
    EXPECT_EQ(s.nresidues, c.nresidues) << c.what;
    EXPECT_EQ(s.alternates_skipped, c.alternates_skipped) << c.what;
  }
}

TEST(StructureReader, AtomNamesAndFreeFormatCoordinates) {
  std::string line = atom_line("CA", "ALA", 1, 0, 0, 0);
  // Overwrites as many characters as the text has, starting at a zero-based column, so the later
  // fields stay in place. The name is at 12 to 15, and the three coordinates of eight characters
  // each start at 30.
  auto with = [&](std::size_t column, const std::string& text) {
    std::string l = line;
    l.replace(column, text.size(), text);
    return l;
  };
  Structure s = parse(with(12, "CA  ") + with(12, "N A ") + with(12, "  CB") +
                          with(30, "    12.500-13.250-14.125") +   // fields that touch
                          with(30, "     nan     inf  -1e308") +
                          with(30, "  1.0  2.0  x.0         ") +      // unreadable: not stored
                          "ATOMXY" + atom_line("C", "ALA", 2, 1, 2, 3).substr(6) +  // still an atom line
                          line.substr(0, 30) + "\n" +          // too short for coordinates
                          "ATOM\n");                            // too short for a key
  // Three lines with changed names, the touching fields, the nan and inf line and the ATOMXY line
  // each store an atom. The line with x.0 and the two short ones store none.
  ASSERT_EQ(s.natoms, 6);
  EXPECT_EQ(s.atom_name[0], "CA");
  EXPECT_EQ(s.atom_name[1], "N");
  EXPECT_EQ(s.atom_name[2], "CB");
  EXPECT_EQ(s.atom_xyz[3], (std::array<double, 3>{12.5, -13.25, -14.125}));
  // Values that are not finite are stored as read, not dropped like unreadable ones.
  EXPECT_TRUE(std::isnan(s.atom_xyz[4][0]));
  EXPECT_TRUE(std::isinf(s.atom_xyz[4][1]));
  EXPECT_EQ(s.atom_xyz[4][2], -1e308);
  EXPECT_EQ(s.atom_name[5], "C");
  EXPECT_EQ(s.atom_residue[5], 1);
  // The first six lines share the key of ALA 1. ALA 2 begins the second residue, the line cut at
  // column 30 returns to ALA 1 and begins the third, and the bare ATOM begins the fourth.
  EXPECT_EQ(s.nresidues, 4);
}

TEST(StructureReader, ShortLinesAndBinaryBytes) {
  // A first ATOM line too short for a key still begins a residue.
  Structure s = parse("ATOM\n"s + atom_line("CA", "ALA", 1, 0, 0, 0));
  EXPECT_EQ(s.nresidues, 2);
  // The bare ATOM took index 0, so the one atom belongs to residue 1.
  EXPECT_EQ(s.atom_residue, std::vector<int>{1});
  // A NUL byte ends the line's text; the rest of the piece is ignored.
  std::string line = atom_line("CA", "ALA", 1, 1, 2, 3);
  std::string cut = line;
  // Index 40 lies in the y field, before its digit, so x is the one coordinate left.
  cut[40] = '\0';
  s = parse(cut + line);
  EXPECT_EQ(s.natoms, 1);  // the cut line holds one number only
  EXPECT_EQ(s.atom_xyz[0][2], 3.0);
  std::string garbage;
  // The factor 7919 is odd, so any 256 steps in a row give every byte value once, NUL and newline
  // among them, and the bytes are the same in every run.
  for (int k = 0; k < 5000; ++k) garbage += static_cast<char>((k * 7919) % 256);
  // The first garbage byte is NUL, so the first line's text is a bare ATOM, which is enough to
  // begin a residue. Beyond that the test asks that arbitrary bytes do not stop the reader.
  s = parse("ATOM" + garbage + "\n" + garbage);
  EXPECT_GE(s.nresidues, 1);
}

TEST(StructureReader, VerboseReportsComeOncePerAtomLine) {
  std::string err = stderr_of([] {
    parse(atom_line("O", "HOH", 1, 0, 0, 0) + atom_line("O", "HOH", 1, 0, 0, 0) +
              atom_line("H", "ALA", 2, 0, 0, 0) + atom_line("CA", "ALA", 2, 0, 0, 0),
          testing::Verbose);
  });
  // Both HOH lines belong to one residue yet each draws its report, as reports follow lines and
  // not residues. The text is compared whole, so a change of wording in the reader has to be made
  // here too.
  EXPECT_EQ(err, "Unrecognized residue name: HOH\nUnrecognized residue name: HOH\nUnkown atom: ALA H\n");
}

TEST(StructureReader, ASecondFileReplacesTheFirst) {
  Structure s = parse(atom_line("CA", "ALA", 1, 0, 0, 0) + atom_line("CA", "ALA", 2, 0, 0, 0));
  // The same Structure is passed in again: a read must clear what the previous one left, or the
  // counts below would be 3 instead of 1.
  StructureReader().read_bytes(atom_line("CA", "GLY", 1, 0, 0, 0), s);
  EXPECT_EQ(s.natoms, 1);
  EXPECT_EQ(s.nresidues, 1);
  EXPECT_EQ(s.atom_name.size(), 1u);
}

}  // namespace
}  // namespace pairscore

namespace pairscore {
namespace {

// mmCIF without group_PDB, as gemmi writes it: the rows of an entity whose
// type is not "polymer" are not atom rows (they are the model's HETATM
// residues), unless the file cannot say of which type a row's entity is or
// the row's residue is an amino acid of the residue table (a converter puts
// the residues after a TER inside a chain into a non-polymer entity).
TEST(MmcifReader, WithoutAGroupColumnTheEntityTypeDecides) {
  // Each row's x is its place in the list, and the last column is the entity id that the cases
  // look up in their _entity table. SER and HID belong to entity 4, which tests the exception for
  // amino acids.
  const std::string loop =
      "loop_\n_atom_site.label_atom_id\n_atom_site.label_comp_id\n_atom_site.auth_asym_id\n_atom_site.auth_seq_id\n"
      "_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n_atom_site.label_entity_id\n"
      "CA ALA A 1 1 0 0 1\nO HOH A 2 2 0 0 2\nCA GLY A 3 3 0 0 1\nC1 NAG A 4 4 0 0 3\nCA SER A 5 5 0 0 4\n"
      "CB SER A 5 6 0 0 4\nCA HID A 6 7 0 0 4\n";
  struct Case {
    const char* what;
    // Goes between the data_ header and the atom loop; empty means that the file has no _entity
    // table.
    std::string entities;
    bool aliases;
    std::vector<double> xs;
    int nresidues;
    // Residues left out, by name. HID is among them without aliases; with aliases it is read as an
    // amino acid and its atom at x = 7 is stored.
    NameCounts hetero;
    // The counts at the end of the expected report; empty means that the report must not appear at
    // all.
    std::string verbose;
  } cases[] = {
      {"water and other entities are left out, amino acids are not",
       "loop_\n_entity.id\n_entity.type\n1 polymer\n2 water\n3 branched\n4 non-polymer\n", false, {1, 3, 5, 6}, 3,
       {{"HOH", 1}, {"NAG", 1}, {"HID", 1}}, "3 residues, 3 atoms"},
      {"an alias is an amino acid under aliases",
       "loop_\n_entity.id\n_entity.type\n1 polymer\n2 water\n3 branched\n4 non-polymer\n", true, {1, 3, 5, 6, 7},
       4, {{"HOH", 1}, {"NAG", 1}}, "2 residues, 2 atoms"},
      {"an entity the table lacks is read", "loop_\n_entity.id\n_entity.type\n1 polymer\n2 water\n", false,
       {1, 3, 5, 6}, 5, {{"HOH", 1}}, "1 residues, 1 atoms"},
      {"one entity as pairs", "_entity.id 2\n_entity.type water\n", false, {1, 3, 5, 6}, 5, {{"HOH", 1}},
       "1 residues, 1 atoms"},
      {"no _entity table: every row", "", false, {1, 3, 5, 6}, 6, {}, ""},
  };
  for (const Case& c : cases) {
    Structure s;
    ReadOptions options;
    options.aliases = c.aliases;
    ASSERT_TRUE(StructureReader().read_bytes("data_t\n" + c.entities + loop, s, options).ok()) << c.what;
    EXPECT_EQ(xs_of(s), c.xs) << c.what;
    EXPECT_EQ(s.nresidues, c.nresidues) << c.what;
    EXPECT_EQ(s.hetero_residues, c.hetero) << c.what;
    // Reads the same text again with a verbose log, since the first read was made for its results.
    const std::string verbose = stderr_of([&] {
      options.log = Log{stderr, 1};
      StructureReader().read_bytes("data_t\n" + c.entities + loop, s, options);
    });
    const std::string line = "left out as rows of entities that are not polymers: " + c.verbose + "\n";
    // Both sides are truth values: the line must be found when counts are expected, and must be
    // absent when they are empty.
    EXPECT_EQ(verbose.find(line) != std::string::npos, !c.verbose.empty()) << c.what << ": " << verbose;
  }
}

}  // namespace
}  // namespace pairscore

namespace pairscore {
namespace {

// Every model of a file, each read by the rules of the first.
std::vector<Structure> all_models_of(const std::string& text) {
  std::vector<Structure> models;
  ReadOptions options{.all_models = true, .count_models = true};
  // Copies the model, as the callback is handed a reference and the vector must outlive the read.
  options.each_model = [&](Structure& model) { models.push_back(model); };
  Structure s;
  StructureReader().read_bytes(text, s, options);
  return models;
}

TEST(StructureReader, EveryModelIsAStructureOfItsOwn) {
  auto alt = [](const char* name, int number, double x, char altloc, const char* residue = "ALA") {
    return atom_line(name, residue, number, x, 0, 0, 'A', ' ', altloc);
  };
  // Models 3 and 5 list their conformers in opposite order. Model 3 keeps A at x = 1 and model 5
  // keeps B at x = 3; a choice carried over from model 3 would give x = 4 instead.
  const std::string text = "MODEL        3\n" + alt("CA", 1, 1, 'A') + alt("CA", 1, 2, 'B') +
                           "HETATM    9  O   HOH A   9       0.000   0.000   0.000\nENDMDL\n"
                           "MODEL        5\n" + alt("CA", 1, 3, 'B') + alt("CA", 1, 4, 'A') + alt("CA", 2, 5, ' ') +
                           "ENDMDL\nMODEL\n" + alt("CA", 1, 6, ' ') + "ENDMDL\n" +
                           alt("CA", 1, 7, ' ') + "END\n";
  const std::vector<Structure> models = all_models_of(text);
  ASSERT_EQ(models.size(), 4u);
  const int numbers[] = {3, 5, 6, 7};  // a MODEL record without a serial, and the atoms after the last ENDMDL
  const std::vector<double> xs[] = {{1}, {3, 5}, {6}, {7}};
  for (std::size_t m = 0; m < models.size(); ++m) {
    EXPECT_EQ(models[m].model_number, numbers[m]) << m;
    EXPECT_EQ(xs_of(models[m]), xs[m]) << m;  // each model chooses its own conformer
    // Counts the three MODEL records, so it is less than the four structures handed over: the
    // atoms after the last ENDMDL make a structure without a record.
    EXPECT_EQ(models[m].file_models, 3) << m;
  }
  // The counts of left-out residues start anew with each model, so the water of the first must not
  // show in the second.
  EXPECT_EQ(models[0].hetero_residues, (NameCounts{{"HOH", 1}}));
  EXPECT_TRUE(models[1].hetero_residues.empty());
  EXPECT_EQ(models[1].alternates_skipped, 1);
  // What follows the last ENDMDL without a record of a model is none.
  EXPECT_EQ(all_models_of(alt("CA", 1, 1, ' ') + "ENDMDL\nEND\nCONECT    1    2\n").size(), 1u);
  // A model without a residue is handed over as such.
  const std::vector<Structure> with_empty = all_models_of("MODEL 1\nENDMDL\nMODEL 2\n" + alt("CA", 1, 1, ' ') + "ENDMDL\n");
  // The empty model keeps its place, so the order of the structures still follows that of the
  // file.
  ASSERT_EQ(with_empty.size(), 2u);
  EXPECT_EQ(with_empty[0].nresidues, 0);
  EXPECT_EQ(with_empty[1].nresidues, 1);
}

TEST(MmcifReader, EveryModelIsAStructureOfItsOwn) {
  // The last row returns to model 7 after rows of model 8, so a model can be complete only when
  // all rows have been seen.
  const std::vector<Structure> models =
      all_models_of(cif_rows("ATOM CA A ALA A 1 ? 1 0 0 7\nATOM CA B ALA A 1 ? 2 0 0 7\nATOM CA B ALA A 1 ? 3 0 0 8\n"
                             "ATOM CA A ALA A 1 ? 4 0 0 8\nATOM CB . ALA A 1 ? 5 0 0 7\n"));
  ASSERT_EQ(models.size(), 2u);
  EXPECT_EQ(models[0].model_number, 7);
  EXPECT_EQ(xs_of(models[0]), (std::vector<double>{1, 5}));  // a model's rows, wherever they are
  EXPECT_EQ(models[1].model_number, 8);
  // Model 8 meets B first and keeps it, although model 7 had chosen A at the same position.
  EXPECT_EQ(xs_of(models[1]), (std::vector<double>{3}));
  EXPECT_EQ(models[1].file_models, 2);
}

}  // namespace
}  // namespace pairscore

namespace pairscore {
namespace {

// What a read meets, and the few words that say so.
TEST(StructureReader, EachProblemAndItsReason) {
  StructureReader reader;
  Structure s;
  const std::string two_atoms = atom_line("CA", "ALA", 1, 0, 0, 0) + atom_line("CA", "GLY", 2, 4, 0, 0);
  struct Case {
    std::string bytes;
    ReadProblem problem;
    std::string reason;
  };
  // The first four letters make an atom line, so ATOMIC COORDINATES begins a residue and the
  // problem is NoAtoms, not NoResidue. An atom whose three coordinates are nan does not count as
  // one to score either.
  const std::vector<Case> cases = {
      {two_atoms, ReadProblem::None, ""},
      {"", ReadProblem::NoResidue, "no ATOM records"},
      {atom_line("O", "HOH", 1, 0, 0, 0, 'W'), ReadProblem::NoAtoms, "no protein atoms"},
      {"ATOMIC COORDINATES FOLLOW\n", ReadProblem::NoAtoms, "no protein atoms"},
      {"ATOM      1  CA  ALA A   1         nan     nan     nan\n", ReadProblem::NoAtoms, "no protein atoms"},
      {"\x1f\x8b\x08\x00junk", ReadProblem::DamagedGzip, "damaged or truncated gzip stream"},
      {"data_x\nloop_\n_atom_site.Cartn_x\n'open\n", ReadProblem::CifSyntax, "not valid CIF: line "},
      {"# a comment\n\n_atom_site.Cartn_x 1\n", ReadProblem::CifNoHeader, "CIF without its data_ block header"},
      {" loop_\n_atom_site.Cartn_x\n1\n", ReadProblem::CifNoHeader, "CIF without its data_ block header"},
  };
  for (const Case& c : cases) {
    const ReadResult result = reader.read_bytes(c.bytes, s);
    EXPECT_EQ(result.problem, c.problem) << c.bytes;
    // Compares the beginning alone, because the CIF syntax message goes on with a line number. An
    // empty reason therefore matches any text.
    EXPECT_EQ(read_problem_text(result).substr(0, c.reason.size()), c.reason) << c.bytes;
  }
  // One model with an atom among others without makes a file to score.
  std::vector<ReadProblem> models;
  ReadOptions all{.all_models = true};
  // Judges each model by itself, whereas the result of the whole read asks whether at least one of
  // them can be used.
  all.each_model = [&](Structure& model) { models.push_back(problem_of(model)); };
  const ReadResult mixed =
      reader.read_bytes("MODEL 1\n" + atom_line("O", "HOH", 1, 0, 0, 0, 'W') + "ENDMDL\nMODEL 2\n" + two_atoms + "ENDMDL\n", s, all);
  EXPECT_TRUE(mixed.ok());
  EXPECT_EQ(models, (std::vector<ReadProblem>{ReadProblem::NoAtoms, ReadProblem::None}));
}

TEST(StructureReader, NoMoreBytesThanTheLimitAreTaken) {
  StructureReader reader;
  Structure s;
  const std::string text = atom_line("CA", "ALA", 1, 0, 0, 0) + atom_line("CA", "GLY", 2, 4, 0, 0);
  ReadOptions options;
  // The limit is inclusive: a text of exactly this size is still read.
  options.max_file_bytes = text.size();
  EXPECT_TRUE(reader.read_bytes(text, s, options).ok());
  EXPECT_TRUE(reader.read_bytes(gzip(text), s, options).ok());
  // One byte less must fail for plain and packed input alike. As gzip(text) passed with the limit
  // at text.size(), it is the unpacked size that is held against it.
  options.max_file_bytes = text.size() - 1;
  for (const std::string& bytes : {text, gzip(text), gzip(text + text)}) {
    const ReadResult result = reader.read_bytes(bytes, s, options);
    EXPECT_EQ(result.problem, ReadProblem::TooLarge);
    EXPECT_EQ(result.max_file_bytes, text.size() - 1);
    // A refused read must also leave no residues from the successful reads before it.
    EXPECT_EQ(s.nresidues, 0);
  }
  // This device never ends, so the read returns only if the reader stops at the limit instead of
  // first taking in the whole file.
  const ReadResult zeros = reader.read_file("/dev/zero", s, options);
  EXPECT_EQ(zeros.problem, ReadProblem::TooLarge);
  // The fixed words take 21 characters, so 22 reach the first digit of the limit. The text has 134
  // bytes, which makes the limit 133 and the digit 1.
  EXPECT_EQ(read_problem_text(zeros).substr(0, 22), "too large: more than " + std::to_string(text.size() - 1).substr(0, 1));
  // A directory exists but cannot be read as a file, which is told apart from a path that does not
  // exist.
  EXPECT_EQ(reader.read_file("/", s).problem, ReadProblem::ReadError);
  EXPECT_EQ(reader.read_file("/no/such/file", s).problem, ReadProblem::CannotOpen);
  // And the next file reads as ever.
  EXPECT_TRUE(reader.read_bytes(text, s).ok());
  EXPECT_EQ(s.natoms, 2);
}

TEST(ByteSize, ReadAsPeopleWriteIt) {
  // Units are powers of 1024 in either case of the letter, and GB means the same as GiB: 4 times
  // 2^30 is 4294967296. Fractions are allowed and the result is in whole bytes: 15.9999T comes to
  // about 17592076093253.2.
  for (const auto& [text, bytes] : std::vector<std::pair<const char*, std::uint64_t>>{
           {"0", 0}, {"4294967296", 4294967296}, {"4G", 4294967296}, {"4GiB", 4294967296}, {"4GB", 4294967296}, {"4g", 4294967296},
           {"512M", 512ull << 20}, {"1.5k", 1536}, {"2T", 2ull << 40}, {"100B", 100}, {"15.9999T", 17592076093253ull}}) {
    EXPECT_EQ(parse_byte_size(text), std::optional<std::uint64_t>(bytes)) << text;
  }
  // 16777216T is 2^24 times 2^40, which is 2^64 and one more than 64 bits can hold, so it must be
  // refused and not wrap to 0.
  for (const char* bad : {"", "G", "-1", "4X", "4 G", "1e9", "4GiBs", "16777216T", ".", "4Gi"})
    EXPECT_FALSE(parse_byte_size(bad)) << bad;
  // What is printed must read back as the same number, so 1000, not a multiple of 1024, must not
  // be rounded to a larger unit.
  for (std::uint64_t bytes : {0ull, 1000ull, 1024ull, 1536ull << 20, 4ull << 30})
    EXPECT_EQ(parse_byte_size(byte_size_text(bytes)), std::optional<std::uint64_t>(bytes));
  EXPECT_EQ(byte_size_text(4ull << 30), "4G");
}

}  // namespace
}  // namespace pairscore
