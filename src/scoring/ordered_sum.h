#pragma once
// The exact sum of a scorer's entries. (Internal to the library.)
#include <cstdint>

#include "io/processor.h"

namespace pairscore {

constexpr std::int64_t OrderedSumUnitLimit = std::int64_t{1} << 53;  // partial sums stay below this many units
constexpr int OrderedSumRun = 64;  // values added as integers before one check

// The total of a sequence of single-precision values, each widened to double
// and added in order to a total that starts at +0.0: bit for bit the result of
//
//   double total = 0.0;
//   for (float v : values) total += v;
//
// but without waiting for one addition before the next where that provably
// cannot change the result. While every partial sum is a whole number of
// units of 2^-scale below 2^53 units, every one of those additions is exact,
// so a run of values can be added as integers in any order. A run that cannot
// be shown exact beforehand (a value too fine for the units, the partial sums
// too close to the end of their binade, a value that is not finite) is added
// one value at a time as above, from the exact total reached so far.
class OrderedSum {
 public:
  // With the kernels of `kernels` (the processor's by default).
  explicit OrderedSum(KernelSet kernels = processor().kernels) : add_run_(run_kernel(kernels)) {}

  // Adds values[0..count) in order.
  void add(const float* values, int count);
  double value() const;

 private:
  void add_one_by_one(const float* values, int count);
  // Switches to units for the current total; false when it has none that fit.
  bool enter_units();
  void add_in_units(const float* values, int count);

  // Adds a run of at most OrderedSumRun values, as integers, to `units` when
  // that is provably what the additions one by one would give; false,
  // leaving `units` unchanged, when not.
  using RunKernel = bool (*)(const float* values, int count, double per_unit, std::int64_t& units);
  // The kernel of these instruction sets; nothing where there is none.
  static RunKernel run_kernel(KernelSet kernels);

  double total_ = 0.0;    // the total, while not counting in units
  bool in_units_ = false;
  std::int64_t units_ = 0;  // the total in units of 2^-scale, |units_| < 2^53
  double unit_ = 0.0;       // 2^-scale
  double per_unit_ = 0.0;   // 2^scale
  RunKernel add_run_;
};

#if PAIRSCORE_X86_KERNELS
bool avx512_add_run_in_units(const float* values, int count, double per_unit, std::int64_t& units);
bool avx2_add_run_in_units(const float* values, int count, double per_unit, std::int64_t& units);
#endif

}  // namespace pairscore
