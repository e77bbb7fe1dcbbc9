#pragma once
// How right each residue of a model is: its CA-lDDT against the native
// structure, the residues matched by their number and insertion code.
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pairscore/structure/structure.h"

namespace pairscore::bench {

using Position = std::array<double, 3>;

// The CA of each residue that has one, by residue number and insertion code.
inline std::map<std::string, Position> ca_positions(const Structure& structure) {
  std::map<std::string, Position> positions;
  for (int a = 0; a < structure.natoms; ++a) {
    if (structure.atom_name[static_cast<std::size_t>(a)] != "CA") continue;
    const int r = structure.atom_residue[static_cast<std::size_t>(a)];
    positions.emplace(structure.residue_number[r] + structure.residue_insertion[r], structure.atom_xyz[static_cast<std::size_t>(a)]);
  }
  return positions;
}

inline double distance(const Position& a, const Position& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// For each residue of the model (in its order), the fraction of the
// native's CA-CA distances of that residue shorter than 15 A that the model
// keeps within 0.5, 1, 2 and 4 A, averaged over the four; a distance to a
// residue the model lacks is not kept. None for a residue the native lacks,
// or one with no other CA within 15 A in the native.
inline std::vector<std::optional<double>> ca_lddt(const Structure& model, const Structure& native) {
  const std::map<std::string, Position> native_ca = ca_positions(native), model_ca = ca_positions(model);
  std::vector<std::optional<double>> scores(static_cast<std::size_t>(model.nresidues));
  constexpr double Thresholds[] = {0.5, 1, 2, 4};
  for (int r = 0; r < model.nresidues; ++r) {
    const std::string key = model.residue_number[r] + model.residue_insertion[r];
    const auto self_native = native_ca.find(key);
    const auto self_model = model_ca.find(key);
    if (self_native == native_ca.end() || self_model == model_ca.end()) continue;
    int considered = 0;
    int kept[4] = {0, 0, 0, 0};
    for (const auto& [other, at] : native_ca) {
      if (other == key) continue;
      const double d0 = distance(self_native->second, at);
      if (d0 >= 15) continue;
      ++considered;
      const auto in_model = model_ca.find(other);
      if (in_model == model_ca.end()) continue;
      const double change = std::fabs(distance(self_model->second, in_model->second) - d0);
      for (int t = 0; t < 4; ++t) kept[t] += change < Thresholds[t];
    }
    if (considered == 0) continue;
    double sum = 0;
    for (int t = 0; t < 4; ++t) sum += static_cast<double>(kept[t]) / considered;
    scores[static_cast<std::size_t>(r)] = sum / 4;
  }
  return scores;
}

// The residues of the model that the native lacks, or that it names otherwise.
inline int unmatched_residues(const Structure& model, const Structure& native) {
  std::map<std::string, std::string> names;
  for (int r = 0; r < native.nresidues; ++r) names[native.residue_number[r] + native.residue_insertion[r]] = native.residue_name[r];
  int unmatched = 0;
  for (int r = 0; r < model.nresidues; ++r) {
    const auto found = names.find(model.residue_number[r] + model.residue_insertion[r]);
    unmatched += found == names.end() || found->second != model.residue_name[r];
  }
  return unmatched;
}

}  // namespace pairscore::bench
