/*
 * Marks the residues that have an atom closer than NearHeteroDistance to a hetero point. The
 * points are first filed by grid cell, so that each atom is measured only against those in its own
 * and the adjoining cells, and a residue is finished at its first hit.
 */
#include "pairscore/scoring/near_hetero.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace pairscore {

namespace {

// A cell of a grid of NearHeteroDistance: a point's neighbours within the
// distance lie in its cell or the 26 around it.
std::int64_t cell_key(std::int64_t x, std::int64_t y, std::int64_t z) {
  // Keeps the low 21 bits of each number, so -1 becomes 0x1fffff. Cells 2^21 apart share a key,
  // which adds candidates but no false hits, since the distance is still tested.
  return (x & 0x1fffff) | ((y & 0x1fffff) << 21) | ((z & 0x1fffff) << 42);
}

// Rounds down, not towards zero: quotients -0.5 and 0.5 belong to cells -1 and 0.
std::int64_t grid(double v) { return static_cast<std::int64_t>(std::floor(v / NearHeteroDistance)); }

}  // namespace

std::vector<bool> residues_near_hetero(const Structure& s) {
  std::vector<bool> near(static_cast<std::size_t>(s.nresidues), false);
  if (s.hetero_xyz.empty()) return near;
  std::unordered_multimap<std::int64_t, std::size_t> cells;
  for (std::size_t h = 0; h < s.hetero_xyz.size(); ++h) {
    const auto& p = s.hetero_xyz[h];
    cells.emplace(cell_key(grid(p[0]), grid(p[1]), grid(p[2])), h);
  }
  const double limit = NearHeteroDistance * NearHeteroDistance;
  for (int a = 0; a < s.natoms; ++a) {
    const auto r = static_cast<std::size_t>(s.atom_residue[a]);
    const auto& p = s.atom_xyz[a];
    // NaN and infinity have no integer cell, so such atoms are passed over.
    if (near[r] || !(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]))) continue;
    const std::int64_t gx = grid(p[0]), gy = grid(p[1]), gz = grid(p[2]);
    for (std::int64_t dx = -1; dx <= 1 && !near[r]; ++dx)
      for (std::int64_t dy = -1; dy <= 1 && !near[r]; ++dy)
        for (std::int64_t dz = -1; dz <= 1 && !near[r]; ++dz) {
          const auto [first, last] = cells.equal_range(cell_key(gx + dx, gy + dy, gz + dz));
          for (auto it = first; it != last; ++it) {
            const auto& q = s.hetero_xyz[it->second];
            const double ex = q[0] - p[0], ey = q[1] - p[1], ez = q[2] - p[2];
            if ((ex * ex + ey * ey) + ez * ez < limit) {
              near[r] = true;
              break;
            }
          }
        }
  }
  return near;
}

}  // namespace pairscore
