#pragma once
// The profile plot of pairscore-residues: a residue's score along the chain.
#include <optional>
#include <string>
#include <vector>

namespace pairscore {

// One residue of a profile.
struct ProfilePoint {
  std::string chain, number, insertion, name;
  std::optional<double> value;  // none for a residue not scored
};

// A plain, self-contained SVG (no scripts, no fonts but the generic
// sans-serif): one panel per chain, in the order the chains first appear,
// each with the value of every residue along the chain, a line smoothed over
// `window` residues, the zero line, and the `worst` residues of the chain
// with the highest values labelled. `quantity` names the values ("z-score",
// "energy"), `title` the structure.
std::string profile_svg(const std::vector<ProfilePoint>& points, const std::string& title, const std::string& quantity,
                        int window = 9, int worst = 5);

}  // namespace pairscore
