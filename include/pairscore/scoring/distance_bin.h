#pragma once

namespace pairscore {

constexpr double CutoffDistance = 15.0;
// Pairs whose squared distance is at least this lie at CutoffDistance or beyond:
// sqrt is correctly rounded and monotonic, and sqrt(225) is exactly 15.
constexpr double CutoffSquared = CutoffDistance * CutoffDistance;

// Bin 0..29 of a distance in angstroms (0.5 wide, lower edge inclusive), or -1
// for 15 angstroms and beyond and for a distance that is not a number.
inline int distance_bin(double d) {
  if (!(d < CutoffDistance)) return -1;
  return static_cast<int>(2 * d);
}

}  // namespace pairscore
