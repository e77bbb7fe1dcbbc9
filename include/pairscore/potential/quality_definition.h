#pragma once
// How a potential directory's residue quality is made: from which
// potentials' residue z-scores, and over how many residues along the chain.
#include <string>
#include <string_view>
#include <vector>

#include "pairscore/potential/potential_directory.h"

namespace pairscore {

// The potential directory's QualityFileName says it:
//
//   pairscore-quality 1
//   potential .          # the directories, relative to this one
//   potential ranking
//   window 4             # residues on each side along the chain

struct QualityDefinition {
  std::vector<std::string> potentials = {"."};
  int window = 4;
  bool operator==(const QualityDefinition&) const = default;
};

// The definition of the file's text; `path` names it in messages. Throws
// PotentialError (BadQuality) for another syntax, a window below 0 or no
// potential.
QualityDefinition parse_quality_definition(std::string_view text, const std::string& path);
// The definition of the file at `path`, or the default one (the potential's
// own z-scores over 4 residues on each side) when there is no such file.
QualityDefinition read_quality_definition(const std::string& path);

}  // namespace pairscore
