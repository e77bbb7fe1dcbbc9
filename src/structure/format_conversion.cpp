/*
 * Rewrites PDB text as mmCIF and mmCIF as PDB text, carrying over atom records only. Each
 * direction builds a ConvertedText whose text grows a record at a time, while its keys pair the
 * place of the atom in the source with its place in the result. PDB records are placed by byte
 * offset and _atom_site rows by index from 0, so the pairs are (offset, row) one way and (row,
 * offset) the other. Going to PDB can fail, because its columns have fixed widths.
 */
#include "pairscore/structure/format_conversion.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <set>

#include "cif_rows.h"
#include "pdb_columns.h"
#include "pairscore/chemistry/residue_table.h"
#include "pairscore/io/line_pieces.h"
#include "pairscore/io/number_parser.h"
#include "pairscore/io/number_text.h"
#include "readers.h"

namespace pairscore {

namespace {

// A field without its blanks, as the reader takes it.
std::string field(std::string_view line, std::size_t first, std::size_t count) {
  // A line that ends before the field gives an empty string, not an error, so short records pass
  // through and or_unknown turns their lost fields into "?".
  return std::string(trimmed(columns(line, first, count)));
}

// "?" for a value the record does not give.
std::string or_unknown(std::string value) { return value.empty() ? "?" : cif_quoted(std::move(value)); }

// (Compiled as C++17 too, for gemmi under clang: no starts_with.)
bool begins(std::string_view line, std::string_view start) { return line.substr(0, start.size()) == start; }

bool is_atom_record(std::string_view line) { return begins(line, "ATOM") || begins(line, "HETATM"); }

// The element of a record: columns 77-78, else the first letter of the atom name.
std::string element_of(std::string_view line, std::string_view name) {
  std::string element = field(line, 76, 2);
  if (!element.empty()) return element;
  // Digits and other signs are passed over: a name "1HB" gives "H".
  for (char c : name)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return std::string(1, c);
  return {};
}

}  // namespace

ConvertedText mmcif_of_pdb_text(std::string_view pdb) {
  // A blank chain identifier gets a letter that no chain of the file has.
  std::set<char> chains;
  {
    // The letter must be known before the first row is written, hence a pass of its own over the
    // text.
    LinePieces lines(pdb);
    std::string_view line;
    while (lines.next(LineBufferSize, line))
      if (is_atom_record(line) && line.size() > 21) chains.insert(line[21]);
  }
  // With chains A and B in the text the letter is C. It goes into label_asym_id only; auth_asym_id
  // stays "?", so that pdb_text_of_mmcif, which prefers that column, writes a blank chain again.
  char blank_chain = 'A';
  while (blank_chain < 'Z' && chains.count(blank_chain)) ++blank_chain;

  ConvertedText out;
  out.text =
      "data_converted\n#\nloop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.type_symbol\n_atom_site.label_atom_id\n"
      "_atom_site.label_alt_id\n_atom_site.label_comp_id\n_atom_site.label_asym_id\n_atom_site.auth_seq_id\n"
      "_atom_site.pdbx_PDB_ins_code\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n"
      "_atom_site.occupancy\n_atom_site.B_iso_or_equiv\n_atom_site.auth_asym_id\n_atom_site.pdbx_PDB_model_num\n";
  LinePieces lines(pdb);
  std::string_view line;
  int model = 1;
  std::size_t row = 0;
  while (lines.next(LineBufferSize, line)) {
    if (begins(line, "MODEL")) {
      int serial = 0;
      // The copy gives sscanf the terminating null that a view lacks. A MODEL record without a
      // readable serial counts on from the model before it.
      if (std::sscanf(std::string(line.substr(5)).c_str(), "%d", &serial) == 1) model = serial;
      else ++model;
      continue;
    }
    if (!is_atom_record(line)) continue;
    std::string name;
    {
      const std::string names = field(line, 12, 4);
      // The name ends at its first inner blank; with no blank, find gives npos and substr keeps
      // the whole.
      name = names.substr(0, names.find(' '));
    }
    const std::string chain = field(line, 21, 1);
    std::array<double, 3> xyz;
    // xyz is unset unless this succeeds, so the three coordinates are written as numbers together
    // or as "?" together.
    const bool placed = read_pdb_coordinates(line, xyz);
    // The order here must match the sixteen tags of the loop header above, since a CIF loop
    // assigns values to tags by position alone.
    std::string values[] = {
        begins(line, "HETATM") ? "HETATM" : "ATOM",
        std::to_string(row + 1),
        or_unknown(element_of(line, name)),
        or_unknown(name),
        field(line, 16, 1).empty() ? "." : cif_quoted(field(line, 16, 1)),
        or_unknown(field(line, 17, 3)),
        cif_quoted(chain.empty() ? std::string(1, blank_chain) : chain),
        or_unknown(field(line, 22, 4)),
        or_unknown(field(line, 26, 1)),
        placed ? shortest_text(xyz[0]) : "?",
        placed ? shortest_text(xyz[1]) : "?",
        placed ? shortest_text(xyz[2]) : "?",
        or_unknown(field(line, 54, 6)),
        or_unknown(field(line, 60, 6)),
        or_unknown(chain),
        std::to_string(model),
    };
    std::string text;
    for (std::string& value : values) {
      // A text field stands on lines of its own.
      if (value.front() == ';') value = "\n" + value + "\n";
      text += (text.empty() || text.back() == '\n' ? "" : " ") + value;
    }
    out.text += text + "\n";
    // The row index moves on only here, after the id (row + 1) was written, so ids start at 1 and
    // keys at 0.
    out.keys.push_back({static_cast<std::size_t>(line.data() - pdb.data()), row++});
  }
  out.text += "#\n";
  return out;
}

std::optional<ConvertedText> pdb_text_of_mmcif(std::string_view cif, std::string& problem) {
  std::optional<gemmi::cif::Document> document = read_cif(cif, &problem);
  if (!document) return std::nullopt;
  ConvertedText out;
  for (gemmi::cif::Block& block : document->blocks) {
    gemmi::cif::Table sites =
        block.find("_atom_site.", {"Cartn_x", "Cartn_y", "Cartn_z", "?group_PDB", "?auth_atom_id", "?label_atom_id",
                                   "?label_alt_id", "?label_comp_id", "?auth_comp_id", "?auth_asym_id",
                                   "?label_asym_id", "?auth_seq_id", "?label_seq_id", "?pdbx_PDB_ins_code",
                                   "?occupancy", "?B_iso_or_equiv", "?type_symbol", "?pdbx_PDB_model_num"});
    // A block lacking one of the three coordinate columns is passed over; the other columns carry
    // "?" and may be absent.
    if (!sites.ok()) continue;
    std::set<std::string> models;
    for (int r = 0; r < static_cast<int>(sites.length()); ++r) {
      gemmi::cif::Table::Row row = sites[r];
      models.insert(cif_value(row, {17}));
    }
    // MODEL and ENDMDL are written only when the rows name more than one model.
    const bool several = models.size() > 1;
    std::string model;
    for (int r = 0; r < static_cast<int>(sites.length()); ++r) {
      gemmi::cif::Table::Row row = sites[r];
      auto fail = [&](const std::string& what, const std::string& value) {
        problem = "row " + std::to_string(r + 1) + " of _atom_site: the " + what + " '" + value +
                  "' does not fit the columns of PDB text";
        return std::nullopt;
      };
      if (several && cif_value(row, {17}) != model) {
        if (!model.empty()) out.text += "ENDMDL\n";
        model = cif_value(row, {17});
        char record[32];
        std::snprintf(record, sizeof record, "MODEL     %4s\n", model.c_str());
        // snprintf cuts an overlong number to the buffer, and this check refuses it before the
        // record is used.
        if (model.size() > 4) return fail("model number", model);
        out.text += record;
      }
      const std::string atom = cif_value(row, {4, 5}), comp = cif_value(row, {7, 8}), chain = cif_value(row, {9, 10}),
                        number = cif_value(row, {11, 12}), insertion = cif_value(row, {13}),
                        alternate = cif_value(row, {6}), element = cif_value(row, {16});
      std::string group = cif_value(row, {3});
      if (group != "ATOM" && group != "HETATM") group = find_residue(comp) >= 0 ? "ATOM" : "HETATM";
      // The widths in the format below are minimums: a longer value would push every later column
      // to the right, so it is refused here.
      if (atom.size() > 4) return fail("atom name", atom);
      if (comp.size() > 3) return fail("residue name", comp);
      if (chain.size() > 1) return fail("chain identifier", chain);
      if (number.size() > 4) return fail("residue number", number);
      if (insertion.size() > 1) return fail("insertion code", insertion);
      if (alternate.size() > 1) return fail("alternate location", alternate);
      if (element.size() > 2) return fail("element", element);
      char fields[3][16];
      for (int k = 0; k < 3; ++k) {
        const std::string text = cif_value(row, {k});
        const double value = std::strtod(text.c_str(), nullptr);
        std::snprintf(fields[k], sizeof fields[k], "%8.3f", value);
        // Eight characters hold -999.999 to 9999.999; 10000 would print as "10000.000", nine
        // characters, and is refused.
        if (std::string_view(fields[k]).size() != 8) return fail("coordinate", text);
      }
      // Names of up to three characters begin in column 14 when their element has one letter.
      const std::string name = atom.size() < 4 && element.size() < 2 ? " " + atom : atom;
      // So an alpha carbon (element C) is written " CA " and a calcium (element CA) "CA  ".
      char line[128];
      // An empty value still fills its width with blanks, which keeps the columns in place. The
      // serial wraps to stay within five digits: atom 99999 is followed by 0.
      std::snprintf(line, sizeof line, "%-6s%5zu %-4s%1s%-3s %1s%4s%1s   %s%s%s%6s%6s          %2s\n", group.c_str(),
                    (out.keys.size() + 1) % 100000, name.c_str(), alternate.c_str(), comp.c_str(), chain.c_str(),
                    number.c_str(), insertion.c_str(), fields[0], fields[1], fields[2],
                    cif_value(row, {14}).substr(0, 6).c_str(), cif_value(row, {15}).substr(0, 6).c_str(),
                    element.c_str());
      // Taken before the line is appended, so the size of the text is the offset where this record
      // begins.
      out.keys.push_back({static_cast<std::size_t>(r), out.text.size()});
      out.text += line;
    }
    if (several) out.text += "ENDMDL\n";
    out.text += "END\n";
    // Only the first block with a usable table is converted.
    return out;
  }
  problem = "no _atom_site table";
  return std::nullopt;
}

}  // namespace pairscore
