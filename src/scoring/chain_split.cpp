/*
 * Numbers a structure's chains and moves between those numbers, chain names and residues. The
 * sides of an interface come either from text, through parse_interface_sides, or from a table of
 * chain energies, through chain_pairs_in_contact; they hold names, which of_residues and
 * missing_in then match against a structure.
 */
#include "pairscore/scoring/chain_split.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include "pairscore/io/library_errors.h"

namespace pairscore {

// A binary search, so cells must be sorted by a, then b, with a <= b in each. The arguments may
// come in either order: find(3, 1) looks for cell (1, 3). Returns null when there is no such cell.
const ChainEnergies::Cell* ChainEnergies::find(std::int64_t a, std::int64_t b) const {
  if (a > b) std::swap(a, b);
  const auto at = std::lower_bound(cells.begin(), cells.end(), std::pair(a, b), [](const Cell& cell, const auto& key) {
    return cell.a != key.first ? cell.a < key.first : cell.b < key.second;
  });
  return at != cells.end() && at->a == a && at->b == b ? &*at : nullptr;
}

// Chains are numbered by first appearance: residues of chains A, A, B, A give chains {A, B} and
// of_residue {0, 0, 1, 0}.
ChainIndex index_chains(const Structure& structure) {
  ChainIndex index;
  index.of_residue.resize(static_cast<std::size_t>(structure.nresidues));
  // The keys view the structure's strings, which stay put; those in index.chains can move as it
  // grows.
  std::unordered_map<std::string_view, int> seen;
  for (int r = 0; r < structure.nresidues; ++r) {
    const std::string& chain = structure.residue_chain[r];
    const auto [at, added] = seen.try_emplace(chain, static_cast<int>(index.chains.size()));
    if (added) index.chains.push_back(chain);
    index.of_residue[static_cast<std::size_t>(r)] = at->second;
  }
  return index;
}

// Merges the two chains' ascending residue lists into one: a = {0, 1, 4} and b = {2, 3} give sides
// 0, 0, 1, 1, 0. A residue without a share in the pair still gets a row, with energy 0 and no
// contact.
std::vector<ChainInterfaces::SideResidue> ChainInterfaces::side_residues(const Pair& pair) const {
  const std::vector<int>& a = chain_residues[static_cast<std::size_t>(pair.a)];
  const std::vector<int>& b = chain_residues[static_cast<std::size_t>(pair.b)];
  std::vector<SideResidue> rows;
  rows.reserve(a.size() + b.size());
  std::size_t ia = 0, ib = 0, shared = 0;
  while (ia < a.size() || ib < b.size()) {
    // Each list's end is tested before its element is read, so either may run out first.
    const bool from_a = ib == b.size() || (ia < a.size() && a[ia] < b[ib]);
    const int residue = from_a ? a[ia++] : b[ib++];
    // The pair's residues with a share are ascending too.
    while (shared < pair.residues.size() && pair.residues[shared].residue < residue) ++shared;
    const bool has_share = shared < pair.residues.size() && pair.residues[shared].residue == residue;
    rows.push_back({residue, from_a ? 0 : 1, has_share ? pair.residues[shared].energy : 0.0,
                    has_share && pair.residues[shared].in_contact});
  }
  return rows;
}

InterfaceSides ChainInterfaces::sides(const Pair& pair) const {
  InterfaceSides sides;
  sides.chains[0] = {chains[static_cast<std::size_t>(pair.a)]};
  sides.chains[1] = {chains[static_cast<std::size_t>(pair.b)]};
  return sides;
}

std::string InterfaceSides::label(int side) const {
  std::string text;
  for (const std::string& chain : chains[side]) text += (text.empty() ? "" : ",") + chain;
  return text;
}

// For sides A,B:C, residues of A and B get 0, those of C get 1 and others -1. A name on both sides
// would count as side 1, entered last.
std::vector<int> InterfaceSides::of_residues(const Structure& structure) const {
  std::unordered_map<std::string_view, int> side_of_chain;
  for (int s = 0; s < 2; ++s)
    for (const std::string& chain : chains[s]) side_of_chain[chain] = s;
  std::vector<int> side(static_cast<std::size_t>(structure.nresidues), -1);
  for (int r = 0; r < structure.nresidues; ++r) {
    const auto found = side_of_chain.find(structure.residue_chain[r]);
    if (found != side_of_chain.end()) side[static_cast<std::size_t>(r)] = found->second;
  }
  return side;
}

// A chain is present once a residue carries its name; the result is empty when no named chain is
// missing.
std::string InterfaceSides::missing_in(const Structure& structure) const {
  std::unordered_map<std::string_view, bool> present;
  for (const std::string& chain : structure.residue_chain) present[chain] = true;
  std::string missing;
  for (const auto& side : chains)
    for (const std::string& chain : side)
      if (!present.count(chain)) missing += (missing.empty() ? "" : ",") + chain;
  return missing;
}

// A,B:C gives {A, B} and {C}. Throws ArgumentError unless there is exactly one colon, and for an
// empty name or one used twice, even on opposite sides.
InterfaceSides parse_interface_sides(std::string_view text) {
  InterfaceSides sides;
  const std::string whole(text);
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos)
    throw ArgumentError("two sides are wanted, such as A,B:C, not '" + whole + "'");
  for (int side = 0; side < 2; ++side) {
    std::string_view part = side == 0 ? text.substr(0, colon) : text.substr(colon + 1);
    for (;;) {
      const std::size_t comma = part.find(',');
      // Without a further comma the count is npos, which takes the whole rest as the last name.
      const std::string chain(part.substr(0, comma));
      if (chain.empty()) throw ArgumentError(whole + ": a side names an empty chain");
      for (const auto& other : sides.chains)
        for (const std::string& seen : other)
          if (seen == chain) throw ArgumentError(whole + ": chain " + chain + " is named twice");
      sides.chains[side].push_back(chain);
      if (comma == std::string_view::npos) break;
      // After a trailing comma nothing is left, and the next round refuses the empty name.
      part.remove_prefix(comma + 1);
    }
  }
  return sides;
}

// Gives one entry, with a single chain on each side, per cell that joins two different chains and
// has pairs, in the order of the cells.
std::vector<InterfaceSides> chain_pairs_in_contact(const ChainEnergies& split) {
  std::vector<InterfaceSides> pairs;
  for (const ChainEnergies::Cell& cell : split.cells) {
    if (cell.a == cell.b || cell.pairs == 0) continue;
    InterfaceSides pair;
    pair.chains[0] = {split.chains[static_cast<std::size_t>(cell.a)]};
    pair.chains[1] = {split.chains[static_cast<std::size_t>(cell.b)]};
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

}  // namespace pairscore
