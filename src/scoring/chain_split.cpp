#include "pairscore/scoring/chain_split.h"

#include <stdexcept>
#include <utility>

namespace pairscore {

std::string InterfaceSides::label(int side) const {
  std::string text;
  for (const std::string& chain : chains[side]) text += (text.empty() ? "" : ",") + chain;
  return text;
}

std::vector<int> InterfaceSides::of_residues(const Structure& structure) const {
  std::vector<int> side(static_cast<std::size_t>(structure.nresidues), -1);
  for (int r = 0; r < structure.nresidues; ++r)
    for (int s = 0; s < 2; ++s)
      for (const std::string& chain : chains[s])
        if (structure.residue_chain[r] == chain) side[static_cast<std::size_t>(r)] = s;
  return side;
}

std::string InterfaceSides::missing_in(const Structure& structure) const {
  std::string missing;
  for (const auto& side : chains)
    for (const std::string& chain : side) {
      bool found = false;
      for (const std::string& present : structure.residue_chain) found = found || present == chain;
      if (!found) missing += (missing.empty() ? "" : ",") + chain;
    }
  return missing;
}

InterfaceSides parse_interface_sides(std::string_view text) {
  InterfaceSides sides;
  const std::string whole(text);
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos)
    throw std::invalid_argument("two sides are wanted, such as A,B:C, not '" + whole + "'");
  for (int side = 0; side < 2; ++side) {
    std::string_view part = side == 0 ? text.substr(0, colon) : text.substr(colon + 1);
    for (;;) {
      const std::size_t comma = part.find(',');
      const std::string chain(part.substr(0, comma));
      if (chain.empty()) throw std::invalid_argument(whole + ": a side names an empty chain");
      for (const auto& other : sides.chains)
        for (const std::string& seen : other)
          if (seen == chain) throw std::invalid_argument(whole + ": chain " + chain + " is named twice");
      sides.chains[side].push_back(chain);
      if (comma == std::string_view::npos) break;
      part.remove_prefix(comma + 1);
    }
  }
  return sides;
}

std::vector<InterfaceSides> chain_pairs_in_contact(const ChainEnergies& split) {
  std::vector<InterfaceSides> pairs;
  for (int a = 0; a < split.size(); ++a)
    for (int b = a + 1; b < split.size(); ++b) {
      if (split.pairs_between(a, b) == 0) continue;
      InterfaceSides pair;
      pair.chains[0] = {split.chains[static_cast<std::size_t>(a)]};
      pair.chains[1] = {split.chains[static_cast<std::size_t>(b)]};
      pairs.push_back(std::move(pair));
    }
  return pairs;
}

}  // namespace pairscore
