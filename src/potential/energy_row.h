#pragma once
// The energies of one kind pair's bins, and their kernels. (Internal to the library.)
#include <cmath>

#include "io/processor.h"
#include "pairscore/potential/distance_bins.h"

namespace pairscore {

constexpr double DistanceExponent = 1.61;
constexpr double EnergyFactor = -0.01;
constexpr double EnergyCap = 0.1;

// (r_b / 14.75)^1.61, the reference count's scaling to bin b.
inline double distance_scale(int bin) { return std::pow(bin_centre(bin) / ReferenceDistance, DistanceExponent); }
inline void distance_scales(double* scale) {
  for (int b = 0; b < DistanceBinCount; ++b) scale[b] = distance_scale(b);
}

// -0.01 ln q, capped at 0.1.
inline double energy_of_ratio(double ratio) {
  const double e = EnergyFactor * std::log(ratio);
  return e > EnergyCap ? EnergyCap : e;
}

// -0.01 ln(N / (scale N_ref)) capped at 0.1, and 0.1 for N = 0.
inline double energy_from_scale(double count, double reference_count, double scale) {
  if (count == 0) return EnergyCap;
  return energy_of_ratio(count / (scale * reference_count));
}

// out[b] = (float) energy_from_scale(count[b], reference, scale[b]) for all
// DistanceBinCount bins: with the AVX-512 kernel where the processor has it,
// else one by one; the same bits.
void energy_row(const double* count, double reference, const double* scale, float* out);

// The two ways, for comparing them.
void portable_energy_row(const double* count, double reference, const double* scale, float* out);
#if PAIRSCORE_X86_KERNELS
void avx512_energy_row(const double* count, double reference, const double* scale, float* out);
#endif

}  // namespace pairscore
