#pragma once
#include <cmath>

#include "pairscore/potential/kind_pair_table.h"

namespace pairscore {

constexpr double EnergyFactor = -0.01;
constexpr double EnergyCap = 0.1;

// -0.01 ln(N / (scale N_ref)) capped at 0.1, and 0.1 for N = 0.
inline double energy_from_scale(double count, double reference_count, double scale) {
  if (count == 0) return EnergyCap;
  double e = EnergyFactor * std::log(count / (scale * reference_count));
  return e > EnergyCap ? EnergyCap : e;
}

// The single-precision energies of one kind pair's bins:
// out[b] = (float) energy_from_scale(count[b], reference, scale[b]) for all
// DistanceBinCount bins. With the vector kernel where the processor has
// AVX-512, unless `vector_kernel` is false: the same bits.
void energy_row(const double* count, double reference, const double* scale, float* out, bool vector_kernel);
bool energy_kernel_available();

}  // namespace pairscore
