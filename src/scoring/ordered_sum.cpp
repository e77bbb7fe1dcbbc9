#include "ordered_sum.h"

#include <cmath>
#include <cstdlib>

namespace pairscore {

double OrderedSum::value() const { return in_units_ ? static_cast<double>(units_) * unit_ : total_; }

OrderedSum::RunKernel OrderedSum::run_kernel(KernelSet kernels) {
#if PAIRSCORE_X86_KERNELS
  if (kernels >= KernelSet::Avx512) return avx512_add_run_in_units;
  if (kernels >= KernelSet::Avx2) return avx2_add_run_in_units;
#endif
  (void)kernels;
  return nullptr;
}

void OrderedSum::add(const float* values, int count) {
  if (add_run_)
    add_in_units(values, count);
  else
    add_one_by_one(values, count);
}

void OrderedSum::add_one_by_one(const float* values, int count) {
  if (in_units_) {
    total_ = value();
    in_units_ = false;
  }
  for (int k = 0; k < count; ++k) total_ += static_cast<double>(values[k]);
}

// The finest units the total is a whole number of: a double with exponent E
// is a whole number of its own ulp, 2^(E-52), and has fewer than 2^53 of them.
// Only scales 0..1022 are used, so that 2^scale and 2^-scale are normal
// doubles and scaling a value never underflows.
bool OrderedSum::enter_units() {
  if (total_ == 0.0 || !std::isfinite(total_)) return false;
  const int scale = 52 - std::ilogb(total_);
  if (scale < 0 || scale > 1022) return false;
  per_unit_ = std::ldexp(1.0, scale);
  unit_ = std::ldexp(1.0, -scale);
  units_ = static_cast<std::int64_t>(total_ * per_unit_);
  in_units_ = true;
  return true;
}

void OrderedSum::add_in_units(const float* values, int count) {
  for (int start = 0; start < count; start += OrderedSumRun) {
    const int run = count - start < OrderedSumRun ? count - start : OrderedSumRun;
    if ((in_units_ || enter_units()) && add_run_(values + start, run, per_unit_, units_)) continue;
    add_one_by_one(values + start, run);
  }
}

}  // namespace pairscore
