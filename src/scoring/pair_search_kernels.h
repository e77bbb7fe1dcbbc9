#pragma once
// The kernels of the pair search, portable, AVX2 and AVX-512. (Internal to the library.)
//
// The kernels below compute squared distances as (dx*dx + dy*dy) + dz*dz with
// dx = x[j] - xi, and distances as the square root of that, in IEEE double
// arithmetic with no fused operations: the vector and the portable versions
// give the same bits as the plain loop over all pairs.
#include "io/processor.h"
#include "pairscore/potential/distance_bins.h"

namespace pairscore {

// Appends to hits, in ascending order, the atoms of each run [run_lo[r],
// run_hi[r]) whose squared distance to (xi, yi, zi) is below cutoff_squared:
// their tags and squared distances. Returns the number of hits.
int portable_hits(const double* x, const double* y, const double* z, const int* tag, const int* run_lo,
                  const int* run_hi, int runs, double xi, double yi, double zi, double cutoff_squared, int* hit_atom,
                  double* hit_d2);
// d[h] = sqrt(d2[h]) and its bin, for hits.
void portable_bins(const double* d2, int count, double* d, int* bin);
// cell[h] = row + column[h] + bin of sqrt(d2[h]), for hits.
void portable_cells(const double* d2, int count, const int* column, int row, int* cell);

// The vector kernels of cells take the bins from a single-precision square
// root, which is several times cheaper: for a squared distance d2 below 225,
// rounding d2 to single precision, taking the root and rounding it, and
// doubling it (exact) gives 2 sqrt(d2) within 2 * 15 * (2^-24 + 2^-24 (1 +
// 2^-24) + 2^-53) < 4e-6 of twice the double root, so where it lies at least
// SingleRootMargin from a whole number the two truncate to the same bin (a
// d2 too small for a normal float gives a root below the margin). Where a hit
// lies nearer (about 3 in 100,000 hits), its vector takes the double roots.
constexpr float SingleRootMargin = 1.0f / 65536;

// The kernels one search uses, chosen once for a set of instruction sets.
struct PairSearchKernels {
  decltype(&portable_hits) hits;
  decltype(&portable_bins) bins;
  decltype(&portable_cells) cells;
  // Nothing when boxes are compared one at a time.
  unsigned (*near_boxes)(const double* own_lo, const double* own_hi, const double* const lo[3],
                         const double* const hi[3], double cutoff_squared);
};
PairSearchKernels pair_search_kernels(KernelSet kernels);

#if PAIRSCORE_X86_KERNELS
// The same, four pairs at a time (avx2_cells eight). The hit buffers must
// have room for eight more than the number of candidates, which the kernels
// may read and write beyond the last hit, and the coordinates and tags room for three past the last run's
// end, which the kernels read (and leave out).
int avx2_hits(const double* x, const double* y, const double* z, const int* tag, const int* run_lo, const int* run_hi,
              int runs, double xi, double yi, double zi, double cutoff_squared, int* hit_atom, double* hit_d2);
void avx2_bins(const double* d2, int count, double* d, int* bin);
void avx2_cells(const double* d2, int count, const int* column, int row, int* cell);
unsigned avx2_near_boxes(const double* own_lo, const double* own_hi, const double* const lo[3],
                         const double* const hi[3], double cutoff_squared);

// The same, eight pairs at a time (avx512_cells sixteen). The hit buffers
// must have room for sixteen more than the number of candidates, which the
// kernels may read and write beyond the last hit.
int avx512_hits(const double* x, const double* y, const double* z, const int* tag, const int* run_lo,
                const int* run_hi, int runs, double xi, double yi, double zi, double cutoff_squared, int* hit_atom,
                double* hit_d2);
void avx512_bins(const double* d2, int count, double* d, int* bin);
void avx512_cells(const double* d2, int count, const int* column, int row, int* cell);
// Bit k set when box k of the sixteen at lo/hi is within the cutoff of the box
// (own_lo, own_hi): PairSearch::gap_squared for eight boxes at a time.
unsigned avx512_near_boxes(const double* own_lo, const double* own_hi, const double* const lo[3],
                           const double* const hi[3], double cutoff_squared);
#endif

}  // namespace pairscore
