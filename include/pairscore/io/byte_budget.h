#pragma once
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>

namespace pairscore {

// The bytes that the file buffers of several readers share (the files that
// threads read at once), so that the limit on a file's size bounds them all
// together rather than each. A buffer takes what it grows by; one that
// cannot gets OverBudget, gives back what it holds and waits to read alone.
class ByteBudget {
 public:
  explicit ByteBudget(std::uint64_t bytes) : bytes_(bytes) {}

  // What a buffer may hold without taking from the budget: small files take
  // nothing, and all the threads' buffers of that size together stay a small
  // part of the budget (16 MiB, or a 1024th of a smaller budget).
  std::uint64_t free_bytes() const { return std::min(bytes_ / 1024, std::uint64_t{16} << 20); }
  ByteBudget(const ByteBudget&) = delete;
  ByteBudget& operator=(const ByteBudget&) = delete;

  // Takes n bytes when they are free and no reader reads alone.
  bool try_take(std::uint64_t n) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (alone_ || n > bytes_ - taken_) return false;
    taken_ += n;
    return true;
  }
  void give(std::uint64_t n) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      taken_ -= n;
    }
    changed_.notify_all();
  }
  // Waits until nothing is taken and no other reader reads alone; from then
  // on, until end_alone(), nobody else takes anything.
  void begin_alone() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return !alone_ && taken_ == 0; });
    alone_ = true;
  }
  void end_alone() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      alone_ = false;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  const std::uint64_t bytes_;
  std::uint64_t taken_ = 0;
  bool alone_ = false;
};

// A buffer could not grow within its budget.
struct OverBudget : std::runtime_error {
  OverBudget() : std::runtime_error("over the shared byte budget") {}
};

}  // namespace pairscore
