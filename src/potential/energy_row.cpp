#include "energy_row.h"

namespace pairscore {

void portable_energy_row(const double* count, double reference, const double* scale, float* out) {
  for (int b = 0; b < DistanceBinCount; ++b)
    out[b] = static_cast<float>(energy_from_scale(count[b], reference, scale[b]));
}

void energy_row(const double* count, double reference, const double* scale, float* out) {
#if PAIRSCORE_X86_KERNELS
  if (use_kernels(KernelSet::Avx512)) {
    avx512_energy_row(count, reference, scale, out);
    return;
  }
#endif
  portable_energy_row(count, reference, scale, out);
}

}  // namespace pairscore
