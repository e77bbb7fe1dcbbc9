#include "viewer_scripts.h"

#include <cstdio>
#include <string_view>

#include "common/text_safety.h"

namespace pairscore {

namespace {

std::string shortest(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// A Python 3 string literal of a path: printable ASCII as it is, but for the
// quote, the backslash and the semicolon (where PyMOL would end the command);
// other ASCII as \xNN; every other character of UTF-8 as \uNNNN or
// \UNNNNNNNN, and a byte of no valid UTF-8 sequence as Python's file names
// hold it (\udcNN, the surrogate escape), so that Python opens the very bytes.
std::string python_string(const std::string& bytes) {
  std::string out = "\"";
  for_each_character(bytes, [&](char32_t c, int byte) {
    char escaped[16];
    if (byte >= 0) {
      std::snprintf(escaped, sizeof escaped, "\\udc%02x", byte);
      out += escaped;
    } else if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != ';') {
      out += static_cast<char>(c);
    } else if (c < 0x80) {
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      std::snprintf(escaped, sizeof escaped, c <= 0xFFFF ? "\\u%04x" : "\\U%08x", static_cast<unsigned>(c));
      out += escaped;
    }
  });
  return out + "\"";
}

// Whether a chain identifier, residue number or insertion code can stand in
// a ChimeraX residue spec as it is: letters, digits and a few marks, but
// nothing that ends a line or a field, or means something in a spec.
bool spec_safe(const std::string& part) {
  for (unsigned char c : part)
    if (c <= 0x20 || c >= 0x7f || std::string_view("/:@#;,&|~<>=!()[]'\"\\*?").find(static_cast<char>(c)) !=
                                     std::string_view::npos)
      return false;
  return true;
}

// One line of a comment: no line break inside, and no semicolon, which
// would end a comment of PyMOL's and begin a command.
std::string comment(const std::string& text) {
  std::string line;
  for (char c : text) line += c == '\n' || c == '\r' ? ' ' : c == ';' ? ',' : c;
  return line;
}

}  // namespace

std::string pymol_script(const std::string& structure_path, double low, double high, const std::string& quantity,
                         const std::string& provenance) {
  // Built by appending: GCC 12 warns falsely (-Wrestrict) of "[" + a temporary.
  std::string range = "[";
  range += shortest(low) + ", " + shortest((low + high) / 2) + ", " + shortest(high) + "]";
  std::string script;
  script += "# pairscore: the residues coloured by their " + comment(quantity) + ", blue " + shortest(low) +
            " through white to red " + shortest(high) + " (the B-factor column of the structure)\n";
  script += "# " + comment(provenance) + "\n";
  script += "/cmd.load(" + python_string(structure_path) + ", \"pairscore\")\n";
  script += "hide everything, pairscore\n";
  script += "show cartoon, pairscore\n";
  script += "show lines, pairscore and not name N+C+O\n";
  script += "spectrum b, blue_white_red, pairscore, minimum=" + shortest(low) + ", maximum=" + shortest(high) + "\n";
  script += "ramp_new pairscore_legend, none, " + range + ", [blue, white, red]\n";
  script += "orient pairscore\n";
  return script;
}

std::string chimerax_attributes(const std::vector<ResidueValue>& values, const std::string& attribute, double low,
                                double high, const std::string& quantity, const std::string& provenance,
                                int* left_out) {
  std::string text;
  text += "# pairscore: each residue's " + comment(quantity) + " as the attribute " + attribute + "; colour with\n";
  text += "#   color byattribute r:" + attribute + " palette " + shortest(low) + ",blue:" +
          shortest((low + high) / 2) + ",white:" + shortest(high) + ",red\n";
  text += "# " + comment(provenance) + "\n";
  text += "attribute: " + attribute + "\n";
  text += "match mode: 1-to-1\n";
  text += "recipient: residues\n";
  int unnamed = 0;
  std::string lines;
  for (const ResidueValue& v : values) {
    if (!spec_safe(v.chain) || !spec_safe(v.number) || !spec_safe(v.insertion)) {
      ++unnamed;
      continue;
    }
    // ChimeraX names a residue /CHAIN:NUMBER with its insertion code after the number.
    const std::string chain = v.chain.empty() ? "" : "/" + v.chain;
    lines += "\t" + chain + ":" + v.number + v.insertion + "\t" + shortest(v.value) + "\n";
  }
  if (unnamed)
    text += "# " + std::to_string(unnamed) +
            " residues left out: their chain, number or insertion code has characters a residue spec cannot hold\n";
  if (left_out) *left_out = unnamed;
  return text + lines;
}

}  // namespace pairscore
