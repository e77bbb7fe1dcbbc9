#include "viewer_scripts.h"

#include <cstdio>

namespace pairscore {

namespace {

std::string shortest(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// A Python string literal of any bytes: printable ASCII as it is, but for the
// quote, the backslash and the semicolon (where PyMOL would end the command),
// and every other byte as \xNN.
std::string python_string(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != ';') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    }
  }
  return out + "\"";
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
                                double high, const std::string& quantity, const std::string& provenance) {
  std::string text;
  text += "# pairscore: each residue's " + comment(quantity) + " as the attribute " + attribute + "; colour with\n";
  text += "#   color byattribute r:" + attribute + " palette " + shortest(low) + ",blue:" +
          shortest((low + high) / 2) + ",white:" + shortest(high) + ",red\n";
  text += "# " + comment(provenance) + "\n";
  text += "attribute: " + attribute + "\n";
  text += "match mode: 1-to-1\n";
  text += "recipient: residues\n";
  for (const ResidueValue& v : values) {
    // ChimeraX names a residue /CHAIN:NUMBER with its insertion code after the number.
    const std::string chain = v.chain.empty() ? "" : "/" + v.chain;
    text += "\t" + chain + ":" + v.number + v.insertion + "\t" + shortest(v.value) + "\n";
  }
  return text;
}

}  // namespace pairscore
