#pragma once

namespace pairscore {

// The distance bins of the potential: 30 bins of 0.5 angstrom from 0 up to,
// but not including, 15 angstroms; bin b holds 0.5 b <= d < 0.5 (b + 1).
constexpr int DistanceBinCount = 30;
constexpr double BinWidth = 0.5;
// The last bin: its counts are the reference state of every kind pair.
constexpr int ReferenceBin = DistanceBinCount - 1;

constexpr double CutoffDistance = DistanceBinCount * BinWidth;  // 15
// Pairs whose squared distance is at least this lie at CutoffDistance or beyond:
// sqrt is correctly rounded and monotonic, and sqrt(225) is exactly 15.
constexpr double CutoffSquared = CutoffDistance * CutoffDistance;

// The centre of bin b, 0.5 (b + 0.5): 0.25 for bin 0, 14.75 for the reference bin.
constexpr double bin_centre(int bin) { return 0.5 * (bin + 0.5); }
constexpr double ReferenceDistance = bin_centre(ReferenceBin);
static_assert(ReferenceDistance == 14.75);

// Bin 0..29 of a distance in angstroms (lower edge inclusive), or -1 for 15
// angstroms and beyond and for a distance that is not a number.
inline int distance_bin(double d) {
  if (!(d < CutoffDistance)) return -1;
  return static_cast<int>(2 * d);
}

}  // namespace pairscore
