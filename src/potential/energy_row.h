#pragma once
// The energies of one kind pair's bins, and their kernels. (Internal to the library.)
#include <cmath>
#include <cstdint>
#include <vector>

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

// The ratio of a bin's count N to its expected count e = scale N_ref:
// N / e, and with a pseudocount lambda (N + lambda e) / ((1 + lambda) e).
inline double count_ratio(double count, double expected, double pseudocount) {
  if (pseudocount == 0) return count / expected;
  return (count + pseudocount * expected) / ((1 + pseudocount) * expected);
}

// Whether a bin has the capped energy 0.1 whatever the formula says: nothing
// counted, and nothing expected or no pseudocount.
inline bool capped_bin(double count, double expected, double pseudocount) {
  return count == 0 && (pseudocount == 0 || expected == 0);
}

// The energy of one bin: -0.01 ln of its ratio capped at 0.1, and 0.1 for a
// capped bin.
inline double bin_energy(double count, double reference_count, double scale, double pseudocount) {
  const double expected = scale * reference_count;
  if (capped_bin(count, expected, pseudocount)) return EnergyCap;
  return energy_of_ratio(count_ratio(count, expected, pseudocount));
}

// The single-precision energies of one kind pair's bins:
// out[b] = (float) bin_energy(count[b], reference, scale[b], pseudocount)
// for the bins below `scored_bins`, and 0 for the others. The logarithms are
// taken with the AVX-512 or AVX2 kernel of the set (the processor's by
// default), else one by one: the same bits.
void energy_row(const double* count, double reference, const double* scale, double pseudocount, int scored_bins,
                float* out, KernelSet kernels = processor().kernels);

// The same for many kind pairs' rows at once: add() takes a row's counts
// (read there and then, not kept), finish() computes the energies of all rows taken since the last one (their
// logarithms in one pass, where the vector kernels keep several in flight)
// and writes each row's to its place, and to a second place if it has one.
class EnergyRows {
 public:
  EnergyRows(const double* scale, double pseudocount, int scored_bins, KernelSet kernels = processor().kernels);
  void add(const double* count, double reference, float* out, float* also_out = nullptr);
  void finish();

 private:
  const double* scale_;
  double pseudocount_;
  int scored_bins_;
  KernelSet kernels_;
  std::vector<double> ratio_;
  std::vector<std::uint32_t> capped_;  // a row's capped bins, bit b for bin b
  std::vector<float> energies_;
  std::vector<float*> out_, also_out_;
};

// ratio[b] = count_ratio(count[b], scale[b] * reference, pseudocount) and bit
// b of the result set, where bin b is capped (its ratio then 1): one by one,
// and (x86-64) eight at a time.
std::uint32_t portable_ratios_of_row(const double* count, double reference, const double* scale, double pseudocount,
                                     double* ratio);
#if PAIRSCORE_X86_KERNELS
std::uint32_t avx512_ratios_of_row(const double* count, double reference, const double* scale, double pseudocount,
                                   double* ratio);
#endif

// out[k] = (float) energy_of_ratio(ratio[k]) for the DistanceBinCount bins
// of each of `rows` rows: one by one, and (x86-64) four or eight at a time.
void portable_energies_of_ratios(const double* ratio, int rows, float* out);
#if PAIRSCORE_X86_KERNELS
void avx512_energies_of_ratios(const double* ratio, int rows, float* out);
void avx2_energies_of_ratios(const double* ratio, int rows, float* out);
#endif

}  // namespace pairscore
