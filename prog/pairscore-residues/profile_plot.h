#pragma once
// The profile plot of pairscore-residues: a residue's score along the chain.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pairscore {

// One residue of a profile.
struct ProfilePoint {
  std::string chain, number, insertion, name;
  std::optional<double> value;  // none for a residue not scored
  bool near_hetero = false;     // next to a HETATM group that is not scored
};

// What a plot shows beside its points.
struct ProfileOptions {
  std::string title;     // the structure
  std::string quantity;  // "z-score", "energy"
  std::string potential;  // the potential it was scored with, for the footer
  // The y-scale, the same for every plot drawn with it; by default the
  // values' own (with the zero line inside).
  std::optional<std::pair<double, double>> range;
  // A value above which a residue is probably wrong, drawn as a dashed line.
  std::optional<double> threshold;
  int window = 9;  // residues the smoothed line averages over
  int worst = 5;   // residues labelled in each chain
};

// A plain, self-contained SVG (no scripts, no fonts but the generic
// sans-serif): one panel per chain, in the order the chains first appear,
// each with the value of every residue along the chain (a value beyond the
// range at its edge, marked), a line smoothed over `window` residues, the
// zero line (and the threshold's, when there is one and it is in range),
// the residues next to an unscored HETATM group marked, and the
// `worst` residues of the chain with the highest values labelled where a
// label fits without covering another.
std::string profile_svg(const std::vector<ProfilePoint>& points, const ProfileOptions& options);

}  // namespace pairscore
