#pragma once
// Scripts that colour a structure by its residues' values in a viewer.
#include <optional>
#include <string>
#include <vector>

namespace pairscore {

// A residue's value, by its chain, number and insertion code.
struct ResidueValue {
  std::string chain, number, insertion;
  double value;
};

// A PyMOL script (.pml) that loads the structure at `structure_path` (the
// coloured one, whose B-factors hold the values), shows it as a cartoon with
// its side chains as lines, colours it by B-factor from blue (`low`) through
// white to red (`high`), and adds a colour ramp of that range as a legend.
// The path is written as a Python string, so that no file name can change
// what the script does.
// A `threshold` above which a residue is probably wrong is marked on the ramp.
std::string pymol_script(const std::string& structure_path, double low, double high, const std::string& quantity,
                         const std::string& provenance, std::optional<double> threshold = std::nullopt);

// A ChimeraX attribute file (.defattr) that gives each residue its value as
// the residue attribute `attribute`, with comments that say how to colour by
// it over the range (`color byattribute`). A residue whose chain, number or
// insertion code has characters a residue specifier cannot hold (a blank, a line
// break, a ':') is left out, counted in `left_out` and in a comment.
// A `threshold` is named in the comments, with the command that selects the residues above it.
std::string chimerax_attributes(const std::vector<ResidueValue>& values, const std::string& attribute, double low,
                                double high, const std::string& quantity, const std::string& provenance,
                                int* left_out = nullptr, std::optional<double> threshold = std::nullopt);

}  // namespace pairscore
