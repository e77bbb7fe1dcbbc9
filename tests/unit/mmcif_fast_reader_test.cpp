// The mmCIF reader that works straight from the bytes against gemmi's CIF
// document: the same models, atoms, residues and records, or the text left
// to gemmi.
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "mmcif_readers.h"
#include "structure/cif_loop_values.h"
#include "pairscore/io/file_bytes.h"
#include "test_support.h"

namespace pairscore {
namespace {

using testing::compare_mmcif_readers;

// Two residues of two models, one with alternate locations, a water and a
// ligand; the columns in gemmi's order.
const std::string Header = R"(data_corners
_entry.id corners
loop_
_atom_site.group_PDB
_atom_site.id
_atom_site.type_symbol
_atom_site.label_atom_id
_atom_site.label_alt_id
_atom_site.label_comp_id
_atom_site.label_asym_id
_atom_site.label_entity_id
_atom_site.label_seq_id
_atom_site.pdbx_PDB_ins_code
_atom_site.Cartn_x
_atom_site.Cartn_y
_atom_site.Cartn_z
_atom_site.auth_seq_id
_atom_site.auth_asym_id
_atom_site.pdbx_PDB_model_num
)";
// The cases below rely on the order: the first eight rows are model 1 and the last two model 2, so
// Rows[8] followed by rows 0 to 7 puts model 2 before model 1. Each row has sixteen values, one
// for each tag of the header; a row with more or fewer would shift the columns of those after it.
const std::vector<std::string> Rows = {
    "ATOM 1 N N . ALA A 1 1 ? 1.000 2.000 3.000 1 A 1",
    "ATOM 2 C CA . ALA A 1 1 ? 2.5 2.0 3.0 1 A 1",
    "ATOM 3 C CB A ALA A 1 1 ? 3.5 2.0 3.0 1 A 1",
    "ATOM 4 C CB B ALA A 1 1 ? 3.6 2.0 3.0 1 A 1",
    "ATOM 5 N N . GLY A 1 2 A 4.0 2.0 3.0 2 A 1",
    "ATOM 6 C CA . GLY A 1 2 A 5.0 -2.0 3e0 2 A 1",
    "HETATM 7 O O . HOH B 2 . ? 9.0 9.0 9.0 101 A 1",
    "HETATM 8 C C1 . LIG C 3 . ? 8.0 9.0 9.0 102 A 1",
    "ATOM 9 N N . ALA A 1 1 ? 1.1 2.0 3.0 1 A 2",
    "ATOM 10 C CA . ALA A 1 1 ? 2.6 2.0 3.0 1 A 2",
};

// The end goes after the last row too, so a further row, a comment or a new tag can be appended
// directly and still starts its own line.
std::string join(const std::vector<std::string>& rows, const std::string& end = "\n") {
  std::string text;
  for (const std::string& row : rows) text += row + end;
  return text;
}

// Holds a text to three things, with the aliases off and on: the fast reader took it itself, both
// readers gave the same result, and gemmi read it with success. Without the first, a text handed
// over to gemmi would tell nothing about the fast reader.
void expect_read_alike(const std::string& what, const std::string& text) {
  for (bool aliases : {false, true}) {
    const testing::ReadersCompared compared = compare_mmcif_readers(text, aliases);
    EXPECT_FALSE(compared.deferred) << what << ": left to gemmi";
    EXPECT_EQ(compared.fast, compared.gemmi) << what;
    // Searching backwards from position 0 can only match at the start, so the result is 0 for a
    // text that begins with this status and npos otherwise. Equal results alone would also pass if
    // both readers refused the text in the same way.
    EXPECT_EQ(compared.gemmi.rfind("status 0\n", 0), 0u) << what << ": not CIF to gemmi";
  }
}

// In many cases plain rows follow the odd one, so a value lost or counted twice there also shifts
// the columns of the rows behind it and shows up in the comparison.
TEST(MmcifFastReader, SyntaxCornersReadAsGemmiReadsThem) {
  const std::string rows = join(Rows);
  std::string crlf;
  // The header's line ends are changed as well as the rows', so tags and values both meet a
  // carriage return before the newline.
  for (char c : Header + rows) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  std::string reordered = "data_x\nloop_\n_atom_site.Cartn_z\n_atom_site.pdbx_PDB_model_num\n_atom_site.auth_asym_id\n"
                          "_atom_site.Cartn_y\n_atom_site.auth_seq_id\n_atom_site.label_atom_id\n_atom_site.label_comp_id\n"
                          "_atom_site.Cartn_x\n_atom_site.group_PDB\n";
  // Nine values to a row, in the order of the tags above: the first row is z 3, model 1, chain A,
  // y 2, residue 1, atom N of ALA, x 1 and group ATOM.
  reordered += "3 1 A 2 1 N ALA 1 ATOM\n3 1 A 2 1 CA ALA 2.5 ATOM\n3 1 A 2 2 N GLY 4 ATOM\n";
  // A case that brings its own data_ line takes the header from loop_ onwards, because a second
  // data block would leave the text to gemmi. In the quote cases a quote closes a value only where
  // white space or a comment follows: 'C1'' is the value C1', and "CB"#x is CB with a comment up
  // to the line's end.
  const struct {
    std::string what, text;
  } cases[] = {
      {"gemmi's layout", Header + rows},
      {"CRLF line ends", crlf},
      {"tabs and runs of spaces", Header + "ATOM\t1 N  N   .\tALA A 1 1 ?    1.0 2.0 3.0 1 A 1\t\n" + rows},
      {"comments between rows and after values",
       Header + "# a comment\n" + Rows[0] + " # after a row\n#\n" + join({Rows.begin() + 1, Rows.end()}) + "#"},
      {"quotes inside values",
       Header + "ATOM 1 N \"O5'\" . ALA A 1 1 ? 1 2 3 1 A 1\nATOM 2 C 'C1'' . ALA A 1 1 ? 2 2 3 1 A 1\n"
                "ATOM 3 C O5' . ALA A 1 1 ? 3 2 3 1 A 1\nATOM 4 C 'it's' . ALA A 1 1 ? 4 2 3 1 A 1\n"
                "ATOM 5 C \"CB\"#x\n. ALA A 1 1 ? 5 2 3 1 A 1\n" + rows},
      {"text fields holding loop_ and data_",
       "data_t\n_struct.title\n;loop_\n_atom_site.Cartn_x\ndata_other\n;\n" + Header.substr(Header.find("loop_")) +
           "ATOM 1\n;N\n;\nN . ALA A 1 1 ? 1 2 3 1 A 1\n" + rows},
      {"a loop whose columns come in an unusual order", reordered},
      {"tags in capitals", "data_c\nloop_\n_ATOM_SITE.CARTN_X\n_Atom_Site.Cartn_Y\n_atom_site.CARTN_z\n"
                           "_atom_site.LABEL_ATOM_ID\n_atom_site.label_comp_id\n1 2 3 CA ALA\n"},
      {"values outside ASCII in quotes and comments",
       Header + "# caf\xc3\xa9\nATOM 1 N 'N\xc3\xa9' . ALA A 1 1 ? 1 2 3 1 A 1\n" + rows},
      {"missing values and quoted ? and .",
       Header + "ATOM 1 N N ? ALA A 1 '?' . 1 2 3 1 A 1\nATOM 2 C CA '.' ALA A 1 '.' ? 1 2 4 1 A 1\n" + rows},
      {"missing coordinates", Header + "ATOM 1 N N . ALA A 1 1 ? ? 2 3 1 A 1\nATOM 2 C CA . ALA A 1 1 ? 1 . 3 1 A 1\n" + rows},
      {"no group column: the entity decides (loop)",
       "data_e\nloop_\n_entity.id\n_entity.type\n1 polymer\n2 water\n3 non-polymer\n"
       "loop_\n_atom_site.label_entity_id\n_atom_site.label_atom_id\n_atom_site.label_comp_id\n_atom_site.Cartn_x\n"
       "_atom_site.Cartn_y\n_atom_site.Cartn_z\n1 CA ALA 1 2 3\n2 O HOH 5 5 5\n3 C1 LIG 6 6 6\n4 CA GLY 7 7 7\n"},
      {"no group column: one entity as pairs",
       "data_p\n_entity.id 1\n_entity.type polymer\nloop_\n_atom_site.label_entity_id\n_atom_site.label_atom_id\n"
       "_atom_site.label_comp_id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n1 CA ALA 1 2 3\n"
       "1 CB ALA 2 2 3\n"},
      {"models out of order", Header + Rows[8] + "\n" + join({Rows.begin(), Rows.begin() + 8})},
      {"an empty loop and a loop without the coordinates",
       "data_n\nloop_\n_a.b\nloop_\n_atom_site.Cartn_x\n_atom_site.label_atom_id\n1 CA\n"},
      {"no _atom_site at all", "data_n\n_a.b 1\nloop_\n_c.d\n_c.e\n1 2 3 4\n"},
      {"the last value at the end of the text", Header + rows + "ATOM 11 C CB . ALA A 1 1 ? 3 2 3 1 A 2"},
      {"selenomethionine as HETATM", Header + "HETATM 1 SE SE . MSE A 1 1 ? 1 2 3 1 A 1\n" + rows},
  };
  for (const auto& c : cases) expect_read_alike(c.what, c.text);
}

// The values are found 64 bytes at a time: every corner case at every offset
// within a block.
TEST(MmcifFastReader, ValuesAtEveryOffsetOfABlock) {
  // Each entry completes one row of sixteen values, even where it takes several lines. In the
  // third, 'N' closes before the #, which hides the rest of that line, and the twelve values still
  // due come on the next one. The long atom name has 78 characters, more than a block, so it
  // crosses a block boundary wherever it starts.
  const std::vector<std::string> tricky = {
      "ATOM 1 N 'O5'' . ALA A 1 1 ? 1 2 3 1 A 1",       // a quote inside a quoted value
      "ATOM 1 N \"O5'\" . ALA A 1 1 ? 1 2 3 1 '' 1",     // double quotes; an empty quoted value
      "ATOM 1 N 'N'#' . ALA A 1 1 ? 1 2 3 1 A 1\n. ALA A 1 1 ? 1 2 3 1 A 1",  // a quote closed before a comment
      "ATOM 1 N 'N x' . ALA A 1 1 ? 1 2 3 1 A 1",       // white space inside a quoted value
      "ATOM 1 N N . ALA A 1 1 ? 1 2 3 1 A 1 # comment",  // a comment after a row
      "ATOM 1 N\n;N\n;\n. ALA A 1 1 ? 1 2 3 1 A 1",       // a text field
      "ATOM 1 N N_x . ALA A 1 1 ? 1 2 3 1 A 1",         // an underscore inside a value
      "ATOM 1 N ;N . ALA A 1 1 ? 1 2 3 1 A 1",          // a semicolon that opens no text field
      "ATOM 1 N ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ . ALA A 1 1 ? 1 2 3 1 A 1",
  };
  // Each step moves the row by one byte, so 64 steps bring it to every offset and the last six
  // repeat the first ones. The spaces stand before the row's first value: they add no value, and
  // the semicolons of the text field stay at the start of their lines.
  for (std::size_t pad = 0; pad < 70; ++pad)
    for (const std::string& row : tricky)
      expect_read_alike("padding " + std::to_string(pad) + ": " + row,
                        Header + join(Rows) + std::string(pad, ' ') + row + "\n" + join(Rows));
}

// The vector masks are the byte-by-byte ones (which other processors use).
TEST(MmcifFastReader, BlockMasksAreTheBytewiseOnes) {
  std::mt19937_64 random(64);
  // In a block of uniformly random bytes a given character turns up only once in four blocks on
  // average. Drawing half the bytes from these 23 brings each to about one and a half per block,
  // so that neighbouring quotes, blanks and comment signs are common. The bytes 7f, 80 and ff lie
  // at the edges of ASCII and of a signed char.
  const std::string likely = " \t\r\n'\";_#$.?-09AZaz\x7f\x80\xff\x0b";
  for (int round = 0; round < 20000; ++round) {
    char block[64];
    for (char& c : block)
      c = random() % 2 ? likely[random() % likely.size()] : static_cast<char>(random() % 256);
    const CifBlockMasks vector = cif_block_masks(block), bytewise = cif_block_masks_bytewise(block);
    // An assertion ends the test at the first mask that differs, instead of reporting up to 20000
    // blocks.
    ASSERT_EQ(vector.blank, bytewise.blank);
    ASSERT_EQ(vector.quote, bytewise.quote);
    ASSERT_EQ(vector.special_start, bytewise.special_start);
    ASSERT_EQ(vector.hash, bytewise.hash);
    ASSERT_EQ(vector.other, bytewise.other);
  }
}

// Some of these texts are broken and others are valid but unusual. Either way the fast reader has
// to hand the text over rather than return atoms from it.
TEST(MmcifFastReader, LeavesToGemmiWhatItDoesNotRead) {
  const std::string rows = join(Rows);
  // The short loop ends after three of sixteen values. In the second case data_ joins the first
  // row's ATOM into the single word data_xATOM. The literal with the control character is split in
  // two because A is a hexadecimal digit and would otherwise become part of the escape.
  const struct {
    std::string what, text;
  } cases[] = {
      {"two data blocks", Header + rows + "data_second\n_a.b 1\n"},
      {"a value that begins a data block", Header + "data_x" + rows},
      {"a save frame", "data_s\nsave_frame\n_a.b 1\nsave_\n" + Header.substr(Header.find("loop_")) + rows},
      {"stop_", Header + rows + "stop_\n"},
      {"global_", "global_\n" + Header + rows},
      {"a tag twice, in two cases", Header + "_ATOM_SITE.id\n" + rows},
      {"the atoms as pairs", "data_p\n_atom_site.Cartn_x 1\n_atom_site.Cartn_y 2\n_atom_site.Cartn_z 3\n"},
      {"a loop with a value short", Header + rows + "ATOM 11 C\n"},
      {"an unterminated quote", Header + "ATOM 1 N 'N . ALA A 1 1 ? 1 2 3 1 A 1\n" + rows},
      {"an unterminated text field", Header + rows + ";never closed\n"},
      {"a tag without a value", "data_m\n_a.b\n" + Header.substr(Header.find("loop_")) + rows},
      {"a byte outside ASCII in an unquoted value", Header + "ATOM 1 N N\xc3\xa9 . ALA A 1 1 ? 1 2 3 1 A 1\n" + rows},
      {"a control character between values", Header + "ATOM 1 N N .\x0b" "ALA A 1 1 ? 1 2 3 1 A 1\n" + rows},
      {"a value beginning with $", Header + "ATOM 1 N $N . ALA A 1 1 ? 1 2 3 1 A 1\n" + rows},
      {"the entities in the atoms' loop",
       "data_l\nloop_\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n_entity.id\n_entity.type\n"
       "_atom_site.label_entity_id\n_atom_site.label_atom_id\n_atom_site.label_comp_id\n1 2 3 1 water 1 CA ALA\n"},
      {"a text field closed by a word", Header + "ATOM 1 N\n;N\n;x . ALA A 1 1 ? 1 2 3 1 A 1\n" + rows},
  };
  for (const auto& c : cases) {
    // Only the handing over is checked here, not what gemmi makes of the text, which it may refuse
    // as well.
    const testing::ReadersCompared compared = compare_mmcif_readers(c.text);
    EXPECT_TRUE(compared.deferred) << c.what;
  }
}

TEST(MmcifFastReader, EveryMmcifFixtureReadsAsGemmiReadsIt) {
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(PAIRSCORE_SOURCE_DIR "/tests/data")) {
    // Only the last extension counts, so a name ending in .cif.gz would be passed over.
    if (entry.path().extension() != ".cif") continue;
    const std::optional<std::string> text = read_file_bytes(entry.path().string());
    ASSERT_TRUE(text);
    const testing::ReadersCompared compared = compare_mmcif_readers(*text);
    // Agreement is asked of the broken file too. A new fixture that the fast reader leaves to
    // gemmi fails the check after this one until its name is added there.
    EXPECT_TRUE(compared.agree()) << entry.path();
    // Only the broken loop is beyond the fast reader.
    EXPECT_EQ(compared.deferred, entry.path().filename() == "broken_loop.cif") << entry.path();
    ++files;
  }
  // With no .cif file found, the loop would check nothing and the test would pass; the minimum
  // count prevents that.
  EXPECT_GE(files, 4);
}

}  // namespace
}  // namespace pairscore
