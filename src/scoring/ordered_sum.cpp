#include "pairscore/scoring/ordered_sum.h"

#include "pairscore/io/x86_kernels.h"

#if PAIRSCORE_X86_KERNELS
#include <immintrin.h>
#endif

#include <cmath>
#include <cstdlib>

namespace pairscore {

namespace {

constexpr std::int64_t UnitLimit = std::int64_t{1} << 53;  // partial sums stay below this many units
constexpr int RunLength = 64;                               // values added as integers before one check

#if PAIRSCORE_X86_KERNELS
bool has_vector_kernel() { return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq"); }
#else
bool has_vector_kernel() { return false; }
#endif

// The processor's answer, found out once during static initialisation and
// only read afterwards.
const bool VectorKernelAvailable = has_vector_kernel();

#if PAIRSCORE_X86_KERNELS
// Adds a run of at most RunLength values, as integers, to `units` when that is
// provably what the additions one by one would give; false, leaving `units`
// unchanged, when not. Proof: every value is a whole number of units x with
// |x| < 2^52 (checked per value: rounding it changes nothing), and
// |units| + sum |x| < 2^53, so every partial sum is a whole number of units
// below 2^53 and therefore a double: each addition one by one is exact, and
// exact additions can be made in any order.
__attribute__((target("avx512f,avx512dq"))) bool add_run_in_units(const float* values, int count, double per_unit,
                                                                   std::int64_t& units) {
  const __m512d scale = _mm512_set1_pd(per_unit);
  const __m512d value_limit = _mm512_set1_pd(static_cast<double>(UnitLimit / 2));
  __m512i sum = _mm512_setzero_si512(), magnitude = _mm512_setzero_si512();
  __mmask8 inexact = 0;
  // Eight values from k; the lanes outside `valid` are zeros.
  auto add_eight = [&](int k, __mmask8 valid) __attribute__((always_inline, target("avx512f,avx512dq"))) {
    // Widening and scaling by a power of two are exact (2^scale >= 1: no underflow;
    // an overflow gives an infinity, which fails the limit).
    const __m512d x = _mm512_mul_pd(_mm512_cvtps_pd(_mm512_castps512_ps256(_mm512_maskz_loadu_ps(valid, values + k))), scale);
    const __mmask8 whole = _mm512_cmp_pd_mask(_mm512_roundscale_pd(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), x,
                                              _CMP_EQ_OQ);
    const __mmask8 small = _mm512_cmp_pd_mask(_mm512_abs_pd(x), value_limit, _CMP_LT_OQ);
    inexact |= static_cast<__mmask8>(valid & ~(whole & small));
    const __m512i units_of_x = _mm512_cvtpd_epi64(x);
    sum = _mm512_add_epi64(sum, units_of_x);
    magnitude = _mm512_add_epi64(magnitude, _mm512_abs_epi64(units_of_x));
  };
  int k = 0;
  for (; k + 8 <= count; k += 8) add_eight(k, 0xFF);
  if (k < count) add_eight(k, static_cast<__mmask8>((1u << (count - k)) - 1));
  if (inexact) return false;
  // At most 8 values of < 2^52 per lane: no lane overflows.
  const std::int64_t run_magnitude = _mm512_reduce_add_epi64(magnitude);
  if (std::llabs(units) + run_magnitude >= UnitLimit) return false;
  units += _mm512_reduce_add_epi64(sum);
  return true;
}

#endif

}  // namespace

OrderedSum::OrderedSum(bool vector_kernel) : vector_(vector_kernel && VectorKernelAvailable) {}

bool OrderedSum::vector_kernel_available() { return VectorKernelAvailable; }

double OrderedSum::value() const { return in_units_ ? static_cast<double>(units_) * unit_ : total_; }

void OrderedSum::add(const float* values, int count) {
#if PAIRSCORE_X86_KERNELS
  if (vector_) {
    add_in_units(values, count);
    return;
  }
#endif
  add_one_by_one(values, count);
}

void OrderedSum::add_one_by_one(const float* values, int count) {
  if (in_units_) {
    total_ = value();
    in_units_ = false;
  }
  for (int k = 0; k < count; ++k) total_ += static_cast<double>(values[k]);
}

#if PAIRSCORE_X86_KERNELS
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
  for (int start = 0; start < count; start += RunLength) {
    const int run = count - start < RunLength ? count - start : RunLength;
    if ((in_units_ || enter_units()) && add_run_in_units(values + start, run, per_unit_, units_)) continue;
    add_one_by_one(values + start, run);
  }
}
#endif

}  // namespace pairscore
