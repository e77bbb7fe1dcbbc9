#include "energy_row.h"

namespace pairscore {

namespace {

using RatioKernel = void (*)(const double* ratio, float* out);

RatioKernel ratio_kernel(KernelSet kernels) {
#if PAIRSCORE_X86_KERNELS
  if (kernels == KernelSet::Avx512) return avx512_energies_of_ratios;
  if (kernels == KernelSet::Avx2) return avx2_energies_of_ratios;
#else
  (void)kernels;
#endif
  return portable_energies_of_ratios;
}

}  // namespace

void portable_energies_of_ratios(const double* ratio, float* out) {
  for (int b = 0; b < DistanceBinCount; ++b) out[b] = static_cast<float>(energy_of_ratio(ratio[b]));
}

void energy_row(const double* count, double reference, const double* scale, double pseudocount, int scored_bins,
                float* out, KernelSet kernels) {
  double ratio[DistanceBinCount];
  bool capped[DistanceBinCount];
  for (int b = 0; b < DistanceBinCount; ++b) {
    const double expected = scale[b] * reference;
    capped[b] = capped_bin(count[b], expected, pseudocount);
    // A capped bin's ratio may be 0/0; it is not used.
    ratio[b] = capped[b] ? 1.0 : count_ratio(count[b], expected, pseudocount);
  }
  ratio_kernel(kernels)(ratio, out);
  for (int b = 0; b < DistanceBinCount; ++b) {
    if (capped[b]) out[b] = static_cast<float>(EnergyCap);
    if (b >= scored_bins) out[b] = 0.0f;
  }
}

}  // namespace pairscore
