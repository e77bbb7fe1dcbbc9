/*
 * Turns rows of bin counts into single-precision energies in three steps: ratios with a mask of
 * the capped bins, logarithms of the ratios, then the fixed values written over capped and
 * unscored bins. energy_row() does this for one row at once; EnergyRows collects the ratios of
 * many rows and does the other two steps in finish().
 */
#include "energy_row.h"

#include <algorithm>

namespace pairscore {

namespace {

using RatioKernel = void (*)(const double* ratio, int rows, float* out);
using RatiosOfRow = std::uint32_t (*)(const double* count, double reference, const double* scale, double pseudocount,
                                      double* ratio);

// The processor isn't asked here: the caller must pass a set that it can run.
RatioKernel ratio_kernel(KernelSet kernels) {
#if PAIRSCORE_X86_KERNELS
  if (kernels == KernelSet::Avx512) return avx512_energies_of_ratios;
  if (kernels == KernelSet::Avx2) return avx2_energies_of_ratios;
#else
  (void)kernels;
#endif
  return portable_energies_of_ratios;
}

RatiosOfRow ratios_of_row(KernelSet kernels) {
#if PAIRSCORE_X86_KERNELS
  // The AVX2 set has no kernel for this step and takes the portable ratios with its own
  // logarithms.
  if (kernels == KernelSet::Avx512) return avx512_ratios_of_row;
#else
  (void)kernels;
#endif
  return portable_ratios_of_row;
}

// The capped bins at the cap, the bins from `scored_bins` on at 0.
void finish_row(float* energies, std::uint32_t capped, int scored_bins) {
  // Each round clears the lowest set bit: 0b10100 caps bin 2, then bin 4. The fill comes after, so
  // a capped bin that isn't scored ends at 0.
  for (; capped; capped &= capped - 1) energies[__builtin_ctz(capped)] = static_cast<float>(EnergyCap);
  std::fill(energies + scored_bins, energies + DistanceBinCount, 0.0f);
}

}  // namespace

void portable_energies_of_ratios(const double* ratio, int rows, float* out) {
  for (int k = 0; k < rows * DistanceBinCount; ++k) out[k] = static_cast<float>(energy_of_ratio(ratio[k]));
}

std::uint32_t portable_ratios_of_row(const double* count, double reference, const double* scale, double pseudocount,
                                     double* ratio) {
  // One bit for each bin: DistanceBinCount must not exceed 32.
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

void energy_row(const double* count, double reference, const double* scale, double pseudocount, int scored_bins,
                float* out, KernelSet kernels) {
  double ratio[DistanceBinCount];
  const std::uint32_t capped = ratios_of_row(kernels)(count, reference, scale, pseudocount, ratio);
  ratio_kernel(kernels)(ratio, 1, out);
  finish_row(out, capped, scored_bins);
}

// Only the pointer to the scales is kept, so they must outlive this object.
EnergyRows::EnergyRows(const double* scale, double pseudocount, int scored_bins, KernelSet kernels)
    : scale_(scale), pseudocount_(pseudocount), scored_bins_(scored_bins), kernels_(kernels) {}

// The output pointers are kept and must stay valid until finish(), which writes through them.
void EnergyRows::add(const double* count, double reference, float* out, float* also_out) {
  const std::size_t at = ratio_.size();
  ratio_.resize(at + DistanceBinCount);
  // The address is taken after the resize, which may have moved the ratios.
  capped_.push_back(ratios_of_row(kernels_)(count, reference, scale_, pseudocount_, ratio_.data() + at));
  out_.push_back(out);
  also_out_.push_back(also_out);
}

void EnergyRows::finish() {
  const int rows = static_cast<int>(out_.size());
  energies_.resize(ratio_.size());
  ratio_kernel(kernels_)(ratio_.data(), rows, energies_.data());
  // Rows are written in the order they were added, so of two rows with the same place the later
  // one stays.
  for (int r = 0; r < rows; ++r) {
    float* energies = energies_.data() + static_cast<std::size_t>(r) * DistanceBinCount;
    finish_row(energies, capped_[static_cast<std::size_t>(r)], scored_bins_);
    std::copy(energies, energies + DistanceBinCount, out_[static_cast<std::size_t>(r)]);
    if (float* also = also_out_[static_cast<std::size_t>(r)]) std::copy(energies, energies + DistanceBinCount, also);
  }
  // Emptied for the next batch; the vectors keep their capacity.
  ratio_.clear();
  capped_.clear();
  out_.clear();
  also_out_.clear();
}

}  // namespace pairscore
