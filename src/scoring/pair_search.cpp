#include "scoring/pair_search.h"

namespace pairscore {

__attribute__((target_clones("avx2", "default"))) void squared_distances(const double* x, const double* y,
                                                                         const double* z, int count,
                                                                         double xi, double yi, double zi,
                                                                         double* out) {
  for (int k = 0; k < count; ++k) {
    const double dx = x[k] - xi;
    const double dy = y[k] - yi;
    const double dz = z[k] - zi;
    out[k] = (dx * dx + dy * dy) + dz * dz;
  }
}

void PairSearch::prepare(const StructureData& structure) {
  original_.clear();
  residue_.clear();
  x_.clear();
  y_.clear();
  z_.clear();
  for (int a = 0; a < structure.natoms; ++a) {
    const auto& xyz = structure.atom_xyz[a];
    if (!(std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]))) continue;
    original_.push_back(a);
    residue_.push_back(structure.atom_residue[a]);
    x_.push_back(xyz[0]);
    y_.push_back(xyz[1]);
    z_.push_back(xyz[2]);
  }
  const int n = static_cast<int>(original_.size());
  first_later_.resize(n);
  for (int i = n - 1; i >= 0; --i)
    first_later_[i] = (i + 1 < n && residue_[i + 1] == residue_[i]) ? first_later_[i + 1] : i + 1;

  boxes_.clear();
  for (int start = 0; start < n; start += BlockSize) {
    Box box{{x_[start], y_[start], z_[start]}, {x_[start], y_[start], z_[start]}};
    for (int k = start + 1; k < std::min(n, start + BlockSize); ++k) {
      const double p[3] = {x_[k], y_[k], z_[k]};
      for (int axis = 0; axis < 3; ++axis) {
        box.lo[axis] = std::min(box.lo[axis], p[axis]);
        box.hi[axis] = std::max(box.hi[axis], p[axis]);
      }
    }
    boxes_.push_back(box);
  }
  squared_.resize(BlockSize);
}

// Per axis, the smaller of the two rounded differences across the gap bounds
// |dx| of every pair from below; zero when the extents overlap.
double PairSearch::gap_squared(const Box& a, const Box& b) {
  double g[3];
  for (int axis = 0; axis < 3; ++axis) {
    const double above = b.lo[axis] - a.hi[axis];
    const double below = a.lo[axis] - b.hi[axis];
    g[axis] = above > 0 ? above : (below > 0 ? below : 0.0);
  }
  return (g[0] * g[0] + g[1] * g[1]) + g[2] * g[2];
}

double PairSearch::gap_squared(const Box& box, double x, double y, double z) {
  const double p[3] = {x, y, z};
  double g[3];
  for (int axis = 0; axis < 3; ++axis) {
    const double above = box.lo[axis] - p[axis];
    const double below = p[axis] - box.hi[axis];
    g[axis] = above > 0 ? above : (below > 0 ? below : 0.0);
  }
  return (g[0] * g[0] + g[1] * g[1]) + g[2] * g[2];
}

}  // namespace pairscore
