#include "pairscore/potential/kind_map.h"

#include "pairscore/potential/potential_error.h"
#include "test_support.h"
#include "test_structures.h"

namespace pairscore {
namespace {

using testing::stderr_of;
using namespace std::string_literals;

KindMapTable parse(const std::string& text) {
  KindMapTable map;
  parse_kind_map(text, "amino.dat", map);
  return map;
}

AtomType type_of(const char* residue, const char* atom) {
  return find_atom_type(find_residue(residue), atom);
}

TEST(KindMap, JoinsAndStartsKinds) {
  KindMapTable map = parse(
      "ATOM ALA N 0 1\n"  // line 1 is a title, whatever it holds
      "ATOM ASP OD1 0 1\n"
      "ATOM ASP OD2 1 1\n"
      "ATOM HOH O 0 0\n"      // unknown residue: skipped, starts nothing
      "ATOM ASP CG 1 0\n"     // joins the kind before the skipped line
      "ATOM ALA CB 0 0\n"     // not polar
      "ATOM ALA CA -1 5\n"    // -1 joins
      "ATOM\tALA C 0 1\n"     // not an entry: no blank after ATOM
      "ATOMX ALA C 0 1\n"
      "ATOM ALA O 0 -1\n"     // polar field -1 is not polar
      "ATOM ALA CB 0 1 trailing words\n"  // named again: gets the new kind
      "ENDMDL\n"
      "ATOM ALA N 0 1\n");
  EXPECT_EQ(map.nkind, 4);
  EXPECT_EQ(map.npolar, 2);
  EXPECT_EQ(map.kind_of_type[type_of("ASP", "OD1")], 0);
  EXPECT_EQ(map.kind_of_type[type_of("ASP", "OD2")], 0);
  EXPECT_EQ(map.kind_of_type[type_of("ASP", "CG")], 0);
  EXPECT_EQ(map.kind_of_type[type_of("ALA", "CA")], 1);
  EXPECT_EQ(map.kind_of_type[type_of("ALA", "O")], 2);
  EXPECT_EQ(map.kind_of_type[type_of("ALA", "CB")], 3);
  EXPECT_EQ(map.kind_of_type[type_of("ALA", "N")], 0);  // never named: kind 0
  EXPECT_EQ(map.kind_of_type[type_of("ALA", "C")], 0);
}

TEST(KindMap, SkipsShortAndOutOfRangeEntriesWithoutALookup) {
  KindMapTable map;
  std::string err = stderr_of([&] {
    parse_kind_map(
        "title\n"
        "ATOM GLY CA 1 1\n"              // joins before any kind: looked up, skipped
        "ATOM XYZ CA 1 1\n"              // unknown and before any kind: still reported
        "ATOM ALA CA 0\n"                // three fields
        "ATOM ALA CA 0 x\n"
        "ATOM ALA CA 2147483648 1\n"     // out of int range
        "ATOM ALA CA 0 99999999999\n"
        "ATOM ALAA CA 0 1\n"             // long names are taken whole
        "ATOM ALA CAXYZ 0 1\n"
        "ATOM GLY CA 0 1\n"
        "END\n",
        "dir/amino.dat", map, testing::Verbose);
  });
  EXPECT_EQ(err,
            "reading file: dir/amino.dat\n"
            "Unrecognized residue name: XYZ\n"
            "Unrecognized residue name: ALAA\n"
            "Unkown atom: ALA CAXYZ\n"
            "nkind: 1; npolar: 1\n");
  EXPECT_EQ(map.nkind, 1);
  EXPECT_EQ(map.kind_of_type[type_of("GLY", "CA")], 0);
}

TEST(KindMap, EmptyAndEndOnlyFilesDefineNoKinds) {
  for (const char* text : {"", "title\n", "title\nEND\nATOM ALA N 0 1\n", "title only, no newline"}) {
    KindMapTable map = parse(text);
    EXPECT_EQ(map.nkind, 0) << text;
    EXPECT_EQ(map.npolar, 0) << text;
  }
}

TEST(KindMap, ReadsLongLinesAndNulBytesInPieces) {
  // A 119-byte piece ends the first line; its remainder is an entry of its own.
  std::string long_title = std::string(119, 'x') + "ATOM ALA CB 0 1\n";
  EXPECT_EQ(parse(long_title).nkind, 1);
  // Text after a NUL byte is not part of the line.
  EXPECT_EQ(parse("t\nATOM ALA\0 CB 0 1\nATOM GLY CA 0 0\n"s).nkind, 1);
}

TEST(KindMap, RefusesA168thKind) {
  std::string text = "title\n";
  for (int k = 0; k < 168; ++k) text += "ATOM ALA CA 0 0\n";
  try {
    parse(text);
    FAIL() << "no stop";
  } catch (const PotentialError& error) {
    EXPECT_EQ(error.problem, PotentialError::Problem::TooManyKinds);
    EXPECT_EQ(error.path, "amino.dat");
  }
  text.resize(text.size() - 16);
  EXPECT_EQ(parse(text).nkind, 167);
}

}  // namespace
}  // namespace pairscore
