#include "scoring/ordered_sum.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

using pairscore::KernelSet;
using pairscore::OrderedSum;

namespace {

double one_by_one(const std::vector<float>& values) {
  double total = 0.0;
  for (float v : values) total += static_cast<double>(v);
  return total;
}

// Adds the values in pieces of random length, as the scorer does atom by atom.
double ordered(const std::vector<float>& values, std::mt19937_64& random, KernelSet kernels) {
  OrderedSum sum(kernels);
  std::size_t start = 0;
  while (start < values.size()) {
    std::size_t piece = std::min<std::size_t>(values.size() - start, random() % 300);
    sum.add(values.data() + start, static_cast<int>(piece));
    start += piece;
  }
  return sum.value();
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A float with a random sign, a random exponent in [low, high] and a random
// mantissa: values of every granularity in that range.
float random_float(std::mt19937_64& random, int low, int high) {
  const float magnitude = std::ldexp(1.0f + static_cast<float>(random() % (1u << 23)) / (1u << 23),
                                     low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1)));
  return random() % 2 ? -magnitude : magnitude;
}

using Generator = std::function<float(std::mt19937_64&, std::size_t)>;

struct Case {
  const char* name;
  Generator value;
};

const Case cases[] = {
    // Energies as the potential holds them: mostly hundredths, some far finer.
    {"energies", [](std::mt19937_64& r, std::size_t) {
       return r() % 50 == 0 ? random_float(r, -40, -20) : random_float(r, -9, -3);
     }},
    {"drifting negative", [](std::mt19937_64& r, std::size_t) {
       float v = random_float(r, -9, -4);
       return r() % 3 ? -std::fabs(v) : std::fabs(v);
     }},
    // The total climbs through many binades, ending each one exactly.
    {"one value repeated", [](std::mt19937_64&, std::size_t) { return 0.01f; }},
    {"powers of two", [](std::mt19937_64& r, std::size_t) { return std::ldexp(1.0f, -static_cast<int>(r() % 30)); }},
    // Pairs that cancel, so that the total keeps coming back to zero.
    {"cancelling pairs", [](std::mt19937_64& r, std::size_t k) {
       static float last = 0;
       if (k % 2 == 0) last = random_float(r, -12, 2);
       return k % 2 == 0 ? last : -last;
     }},
    {"zeros of both signs", [](std::mt19937_64& r, std::size_t) {
       switch (r() % 4) {
         case 0: return 0.0f;
         case 1: return -0.0f;
         case 2: return std::numeric_limits<float>::denorm_min();
         default: return random_float(r, -9, -3);
       }
     }},
    {"subnormal and huge", [](std::mt19937_64& r, std::size_t) {
       switch (r() % 5) {
         case 0: return std::numeric_limits<float>::denorm_min() * static_cast<float>(r() % 1000);
         case 1: return random_float(r, 100, 127);
         case 2: return std::numeric_limits<float>::max();
         default: return random_float(r, -140, 20);
       }
     }},
    {"wide exponents", [](std::mt19937_64& r, std::size_t) { return random_float(r, -126, 127); }},
    {"not finite", [](std::mt19937_64& r, std::size_t) {
       switch (r() % 400) {
         case 0: return std::numeric_limits<float>::infinity();
         case 1: return -std::numeric_limits<float>::infinity();
         case 2: return std::numeric_limits<float>::quiet_NaN();
         default: return random_float(r, -9, -3);
       }
     }},
};

class OrderedSumKernels : public ::testing::TestWithParam<KernelSet> {
 protected:
  void SetUp() override {
    if (!pairscore::use_kernels(GetParam()))
      GTEST_SKIP() << "this processor has no " << pairscore::kernel_set_name(GetParam()) << " kernels";
  }
};

INSTANTIATE_TEST_SUITE_P(Kernels, OrderedSumKernels, ::testing::Values(KernelSet::Avx512, KernelSet::Avx2, KernelSet::Portable),
                         [](const auto& info) { return pairscore::kernel_set_name(info.param); });

TEST_P(OrderedSumKernels, IsBitIdenticalToAddingOneByOne) {
  std::mt19937_64 random(7);
  for (const Case& c : cases) {
    for (int round = 0; round < 60; ++round) {
      const std::size_t length = round < 50 ? random() % 2000 : 20000 + random() % 50000;
      std::vector<float> values(length);
      for (std::size_t k = 0; k < length; ++k) values[k] = c.value(random, k);
      const double expected = one_by_one(values), actual = ordered(values, random, GetParam());
      // Which NaN an addition returns depends on the order the compiler gives its
      // operands, even for the same loop; any NaN matches any NaN.
      ASSERT_TRUE(same_bits(actual, expected) || (std::isnan(actual) && std::isnan(expected)))
          << c.name << ", round " << round << ": " << actual << " vs " << expected;
    }
  }
}

TEST_P(OrderedSumKernels, StartsAtPositiveZero) {
  OrderedSum empty(GetParam());
  EXPECT_TRUE(same_bits(empty.value(), 0.0));
  OrderedSum negative_zeros(GetParam());
  std::vector<float> zeros(100, -0.0f);
  negative_zeros.add(zeros.data(), static_cast<int>(zeros.size()));
  EXPECT_TRUE(same_bits(negative_zeros.value(), 0.0));
}

}  // namespace
