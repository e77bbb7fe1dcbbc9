#pragma once
// The _atom_site loop of mmCIF text found straight from the bytes, without
// building a CIF document. (Internal to the library.)
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "atom_site.h"

namespace pairscore {

struct AtomSiteScan {
  // Whether the text has an _atom_site loop with the coordinates (without
  // one the file has no atoms).
  bool found = false;
  // Where each column the reader uses is among the loop's (-1 when the loop
  // has none).
  std::array<int, AtomSiteColumnCount> column = [] {
    std::array<int, AtomSiteColumnCount> none;
    none.fill(-1);
    return none;
  }();
  // The reader's columns that the loop has, in the loop's order, and where
  // each row's values of them are (rows() times their number): each value's
  // start, and its length where the scan saw its end, in one number.
  std::vector<int> used;
  std::vector<std::uint64_t> value_starts;

  static constexpr int LengthShift = 48;
  static constexpr std::uint64_t StartBits = (std::uint64_t{1} << LengthShift) - 1;
  static std::uint64_t value_place(std::size_t start, std::size_t length) {
    return (length >> (64 - LengthShift)) ? start : start | (static_cast<std::uint64_t>(length) << LengthShift);
  }

  int rows() const { return used.empty() ? 0 : static_cast<int>(value_starts.size() / used.size()); }
  std::array<bool, AtomSiteColumnCount> present() const;
  // The values of row `index` into `row`: the unquoted values the reader
  // uses, "" for columns the loop does not have.
  void read_row(std::string_view text, int index, AtomSiteRow& row) const;
  // Row `index`'s model number as written ("" without a model column).
  std::string_view model_number(std::string_view text, int index) const;
  // The _entity table, when the text has one.
  std::optional<EntityTypes> entities;

 private:
  friend std::optional<AtomSiteScan> scan_atom_site(std::string_view text, std::vector<std::uint64_t>&& places);
  int model_slot_ = -1;  // where the model number is among `used`
  // The raw value at a place of value_starts.
  static std::string_view value_of(std::string_view text, std::uint64_t place);
};

// Scans `text`, mmCIF of one data block; nothing when the text goes beyond
// what the scan reads exactly as gemmi's CIF parser does (several data
// blocks, save frames, an _atom_site table written as pairs, a tag that
// appears twice, a syntax error): such a text is for gemmi to read. The
// value places go into `places` (whose room it reuses).
std::optional<AtomSiteScan> scan_atom_site(std::string_view text, std::vector<std::uint64_t>&& places = {});

}  // namespace pairscore
