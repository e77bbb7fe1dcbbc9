#pragma once
#include <cstdint>

namespace pairscore {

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
  // Adds values[0..count) in order.
  void add(const float* values, int count);
  double value() const;

  // The AVX-512 kernel adds runs where the processor has it (found out once,
  // before main runs) and `vector_kernel` asks for it; the tests switch it off
  // to compare both kinds with the plain loop.
  explicit OrderedSum(bool vector_kernel = vector_kernel_available());
  static bool vector_kernel_available();
  bool vector_kernel() const { return vector_; }

 private:
  void add_one_by_one(const float* values, int count);
  // Switches to units for the current total; false when it has none that fit.
  bool enter_units();
  void add_in_units(const float* values, int count);

  double total_ = 0.0;    // the total, while not counting in units
  bool in_units_ = false;
  std::int64_t units_ = 0;  // the total in units of 2^-scale, |units_| < 2^53
  double unit_ = 0.0;       // 2^-scale
  double per_unit_ = 0.0;   // 2^scale
  bool vector_;
};

}  // namespace pairscore
