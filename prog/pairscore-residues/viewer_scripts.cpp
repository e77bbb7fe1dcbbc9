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
// a ChimeraX residue specifier as it is: letters, digits and a few marks,
// but nothing that ends a line or a field, or means something in a specifier.
bool specifier_safe(const std::string& part) {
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
                         const std::string& provenance, std::optional<double> threshold) {
  std::string script;
  script += "# pairscore: the residues coloured by their " + comment(quantity) + ", blue " + shortest(low) +
            " through white to red " + shortest(high) + " (the B-factor column of the structure)\n";
  script += "# " + comment(provenance) + "\n";
  script += "/cmd.load(" + python_string(structure_path) + ", \"pairscore\")\n";
  script += "hide everything, pairscore\n";
  script += "show cartoon, pairscore\n";
  script += "show lines, pairscore and not name N+C+O\n";
  script += "spectrum b, blue_white_red, pairscore, minimum=" + shortest(low) + ", maximum=" + shortest(high) + "\n";
  script += "orient pairscore\n";
  // The legend beside the structure, in the plane of the view, outside the
  // sphere around it: a bar from blue to red with the range's values, and a
  // title that says what the colours are and which potential gave them.
  script += "python\n";
  script += "from pymol import cmd, cgo\n";
  script += "def pairscore_legend(low, high, title, potential, threshold=None):\n";
  script += "    view = cmd.get_view()\n";
  script += "    right, up = view[0:9:3], view[1:9:3]\n";
  script += "    lo, hi = cmd.get_extent(\"pairscore\")\n";
  script += "    centre = [(a + b) / 2 for a, b in zip(lo, hi)]\n";
  script += "    radius = max(sum((b - a) ** 2 for a, b in zip(lo, hi)) ** 0.5 / 2, 1.0)\n";
  script += "    at = lambda r, u: [c + radius * (r * x + u * y) for c, x, y in zip(centre, right, up)]\n";
  script += "    shape, steps = [], 32\n";
  script += "    for k in range(steps):\n";
  script += "        t = (k + 0.5) / steps * 2 - 1\n";
  script += "        shape += [cgo.BEGIN, cgo.TRIANGLE_STRIP, cgo.COLOR, 1 - max(-t, 0), 1 - abs(t), 1 - max(t, 0)]\n";
  script += "        for r, u in ((1.15, k / steps), (1.25, k / steps), (1.15, (k + 1) / steps), (1.25, (k + 1) / steps)):\n";
  script += "            shape += [cgo.VERTEX] + at(r, 1.2 * u - 0.6)\n";
  script += "        shape += [cgo.END]\n";
  script += "    cmd.load_cgo(shape, \"pairscore_legend\")\n";
  script += "    for value, u in ((low, -0.6), ((low + high) / 2, 0), (high, 0.6)):\n";
  script += "        cmd.pseudoatom(\"pairscore_legend_text\", pos=at(1.42, u), label=\"%g\" % value)\n";
  script += "    if threshold is not None and low < threshold < high:\n";
  script += "        u = 1.2 * (threshold - low) / (high - low) - 0.6\n";
  script += "        cmd.load_cgo([cgo.BEGIN, cgo.LINES, cgo.COLOR, 0, 0, 0, cgo.VERTEX] + at(1.1, u) + [cgo.VERTEX] + at(1.3, u) + [cgo.END], \"pairscore_legend_mark\")\n";
  script += "        cmd.pseudoatom(\"pairscore_legend_text\", pos=at(1.42, u), label=\"%g\" % threshold)\n";
  script += "        title += \"; above %g probably wrong\" % threshold\n";
  script += "    cmd.pseudoatom(\"pairscore_legend_text\", pos=at(0.6, 1.2), label=title)\n";
  script += "    cmd.pseudoatom(\"pairscore_legend_source\", pos=at(0.6, 1.08), label=potential)\n";
  script += "    for name in (\"pairscore_legend_text\", \"pairscore_legend_source\"):\n";
  script += "        cmd.hide(\"everything\", name)\n";
  script += "        cmd.show(\"labels\", name)\n";
  script += "        cmd.set(\"label_color\", \"grey50\", name)\n";
  script += "    cmd.set(\"label_size\", 10, \"pairscore_legend_source\")\n";
  script += "    cmd.zoom(\"pairscore or pairscore_legend*\", complete=1)\n";
  script += "pairscore_legend(" + shortest(low) + ", " + shortest(high) + ", " + python_string(quantity + " (pairscore)") +
            ", " + python_string(provenance) + (threshold ? ", " + shortest(*threshold) : std::string()) + ")\n";
  script += "python end\n";
  return script;
}

std::string chimerax_attributes(const std::vector<ResidueValue>& values, const std::string& attribute, double low,
                                double high, const std::string& quantity, const std::string& provenance,
                                int* left_out, std::optional<double> threshold) {
  std::string text;
  text += "# pairscore: each residue's " + comment(quantity) + " as the attribute " + attribute + "; colour with\n";
  text += "#   color byattribute r:" + attribute + " palette " + shortest(low) + ",blue:" +
          shortest((low + high) / 2) + ",white:" + shortest(high) + ",red\n";
  if (threshold)
    text += "# above " + shortest(*threshold) + " a residue is probably wrong; select those with\n#   select ::" +
            attribute + ">" + shortest(*threshold) + "\n";
  text += "# " + comment(provenance) + "\n";
  text += "attribute: " + attribute + "\n";
  text += "match mode: 1-to-1\n";
  text += "recipient: residues\n";
  int unnamed = 0;
  std::string lines;
  for (const ResidueValue& v : values) {
    if (!specifier_safe(v.chain) || !specifier_safe(v.number) || !specifier_safe(v.insertion)) {
      ++unnamed;
      continue;
    }
    // ChimeraX names a residue /CHAIN:NUMBER with its insertion code after the number.
    const std::string chain = v.chain.empty() ? "" : "/" + v.chain;
    lines += "\t" + chain + ":" + v.number + v.insertion + "\t" + shortest(v.value) + "\n";
  }
  if (unnamed)
    text += "# " + std::to_string(unnamed) +
            " residues left out: their chain, number or insertion code has characters a residue specifier cannot hold\n";
  if (left_out) *left_out = unnamed;
  return text + lines;
}

}  // namespace pairscore
