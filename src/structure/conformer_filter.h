#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

namespace pairscore {

// Keeps one conformer of a structure with alternate locations: the first
// indicator met at a position (chain, residue number, insertion code) is the
// one read there, and atoms of that position with another indicator are left
// out. Atoms without an indicator are always read.
class ConformerFilter {
 public:
  void clear() { chosen_.clear(); }

  // `indicator` empty means the atom has none.
  bool keep(std::string_view position, std::string_view indicator) {
    if (indicator.empty()) return true;
    const auto [chosen, first] = chosen_.try_emplace(std::string(position), indicator);
    return first || chosen->second == indicator;
  }

 private:
  std::unordered_map<std::string, std::string> chosen_;
};

}  // namespace pairscore
