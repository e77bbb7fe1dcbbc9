#include "energy_row.h"

#include <algorithm>

namespace pairscore {

namespace {

using RatioKernel = void (*)(const double* ratio, int rows, float* out);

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

void portable_energies_of_ratios(const double* ratio, int rows, float* out) {
  for (int k = 0; k < rows * DistanceBinCount; ++k) out[k] = static_cast<float>(energy_of_ratio(ratio[k]));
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
  ratio_kernel(kernels)(ratio, 1, out);
  for (int b = 0; b < DistanceBinCount; ++b) {
    if (capped[b]) out[b] = static_cast<float>(EnergyCap);
    if (b >= scored_bins) out[b] = 0.0f;
  }
}

EnergyRows::EnergyRows(const double* scale, double pseudocount, int scored_bins, KernelSet kernels)
    : scale_(scale), pseudocount_(pseudocount), scored_bins_(scored_bins), kernels_(kernels) {}

std::uint32_t portable_ratios_of_row(const double* count, double reference, const double* scale, double pseudocount,
                                     double* ratio) {
  std::uint32_t capped = 0;
  for (int b = 0; b < DistanceBinCount; ++b) {
    const double expected = scale[b] * reference;
    const bool cap = capped_bin(count[b], expected, pseudocount);
    capped |= static_cast<std::uint32_t>(cap) << b;
    // A capped bin's ratio may be 0/0; it is not used.
    ratio[b] = cap ? 1.0 : count_ratio(count[b], expected, pseudocount);
  }
  return capped;
}

void EnergyRows::add(const double* count, double reference, float* out, float* also_out) {
  const std::size_t at = ratio_.size();
  ratio_.resize(at + DistanceBinCount);
#if PAIRSCORE_X86_KERNELS
  if (kernels_ == KernelSet::Avx512) {
    capped_.push_back(avx512_ratios_of_row(count, reference, scale_, pseudocount_, ratio_.data() + at));
  } else
#endif
    capped_.push_back(portable_ratios_of_row(count, reference, scale_, pseudocount_, ratio_.data() + at));
  out_.push_back(out);
  also_out_.push_back(also_out);
}

void EnergyRows::finish() {
  const int rows = static_cast<int>(out_.size());
  energies_.resize(ratio_.size());
  ratio_kernel(kernels_)(ratio_.data(), rows, energies_.data());
  for (int r = 0; r < rows; ++r) {
    float* energies = energies_.data() + static_cast<std::size_t>(r) * DistanceBinCount;
    for (std::uint32_t capped = capped_[static_cast<std::size_t>(r)]; capped; capped &= capped - 1)
      energies[__builtin_ctz(capped)] = static_cast<float>(EnergyCap);
    std::fill(energies + scored_bins_, energies + DistanceBinCount, 0.0f);
    std::copy(energies, energies + DistanceBinCount, out_[static_cast<std::size_t>(r)]);
    if (float* also = also_out_[static_cast<std::size_t>(r)]) std::copy(energies, energies + DistanceBinCount, also);
  }
  ratio_.clear();
  capped_.clear();
  out_.clear();
  also_out_.clear();
}

}  // namespace pairscore
