/*
 * Finds the atoms near a point one candidate at a time, turns squared distances into bins or table
 * cells, and picks the functions a search runs.
 */
#include "pair_search_kernels.h"

#include <cmath>

namespace pairscore {

int portable_hits(const double* x, const double* y, const double* z, const int* tag, const int* run_lo,
                  const int* run_hi, int runs, double xi, double yi, double zi, double cutoff_squared, int* hit_atom,
                  double* hit_d2) {
  int hits = 0;
  for (int r = 0; r < runs; ++r)
    for (int j = run_lo[r]; j < run_hi[r]; ++j) {
      const double dx = x[j] - xi;
      const double dy = y[j] - yi;
      const double dz = z[j] - zi;
      const double d2 = (dx * dx + dy * dy) + dz * dz;
      // Written before the test, so the loop needs no branch: a miss is overwritten by the next
      // candidate. The buffers therefore need room for a miss after the last hit.
      hit_atom[hits] = tag[j];
      hit_d2[hits] = d2;
      hits += d2 < cutoff_squared;
    }
  return hits;
}

void portable_bins(const double* d2, int count, double* d, int* bin) {
  for (int h = 0; h < count; ++h) {
    d[h] = std::sqrt(d2[h]);
    bin[h] = distance_bin(d[h]);
  }
}

void portable_cells(const double* d2, int count, const int* column, int row, int* cell) {
  for (int h = 0; h < count; ++h) cell[h] = row + column[h] + static_cast<int>(2 * std::sqrt(d2[h]));
}

PairSearchKernels pair_search_kernels(KernelSet kernels) {
#if PAIRSCORE_X86_KERNELS
  // Tried from the highest set down, as each test also accepts the sets above it. Callers must
  // check near_boxes, null in the portable set.
  if (kernels >= KernelSet::Avx512) return {avx512_hits, avx512_bins, avx512_cells, avx512_near_boxes};
  if (kernels >= KernelSet::Avx2) return {avx2_hits, avx2_bins, avx2_cells, avx2_near_boxes};
#endif
  (void)kernels;
  return {portable_hits, portable_bins, portable_cells, nullptr};
}

}  // namespace pairscore
