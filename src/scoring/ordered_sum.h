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

  // Whether the AVX-512 kernel is in use (where the processor has it); the
  // tests switch it off to compare both kinds with the plain loop.
  static bool vector_kernel();
  static void set_vector_kernel(bool on);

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
};

}  // namespace pairscore
