#pragma once
// Wall-clock timing for the benchmarks: one run, and the median of several.
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace pairscore::bench {

inline double seconds_of(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

inline double median_seconds(const std::function<void()>& work, int runs) {
  std::vector<double> times;
  for (int k = 0; k < runs; ++k) times.push_back(seconds_of(work));
  return median_of(times);
}

}  // namespace pairscore::bench
