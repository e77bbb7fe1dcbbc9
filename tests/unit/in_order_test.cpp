// Files worked on by several threads, results emitted in input order: the
// order and the results of one thread whatever the threads' speeds, a
// failure raised when its turn comes after everything before it, and no
// more results waiting than the window. (Run under ThreadSanitizer as well.)
#include "common/in_order.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pairscore {
namespace {

struct Worker {
  int files = 0;  // this worker's own state, touched by its thread only
};

// Work that takes longer for some files than others, so that they finish out of order.
std::string slow_work(Worker& worker, std::size_t i) {
  ++worker.files;
  if (i % 7 == 3) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return "file " + std::to_string(i);
}

TEST(InOrder, ResultsComeInInputOrderOnAnyNumberOfThreads) {
  for (std::size_t threads : {1u, 2u, 8u}) {
    std::deque<Worker> workers(threads);
    std::vector<std::size_t> order;
    std::vector<std::string> results;
    run_in_order(200, workers, slow_work, [&](std::size_t i, std::string&& result) {
      order.push_back(i);
      results.push_back(result);
    });
    ASSERT_EQ(order.size(), 200u) << threads;
    int files = 0;
    for (const Worker& worker : workers) files += worker.files;
    EXPECT_EQ(files, 200) << threads;
    for (std::size_t i = 0; i < order.size(); ++i) {
      EXPECT_EQ(order[i], i) << threads;
      EXPECT_EQ(results[i], "file " + std::to_string(i)) << threads;
    }
  }
}

TEST(InOrder, AFailureComesInItsTurnAfterTheResultsBeforeIt) {
  for (std::size_t threads : {1u, 4u}) {
    std::deque<Worker> workers(threads);
    std::vector<std::size_t> emitted;
    auto work = [](Worker& worker, std::size_t i) {
      if (i == 37) throw std::runtime_error("file 37 failed");
      return slow_work(worker, i);
    };
    try {
      run_in_order(100, workers, work, [&](std::size_t i, std::string&&) { emitted.push_back(i); });
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "file 37 failed");
    }
    ASSERT_EQ(emitted.size(), 37u) << threads;
    for (std::size_t i = 0; i < emitted.size(); ++i) EXPECT_EQ(emitted[i], i);
  }
}

TEST(InOrder, AFailingEmitStopsTheThreads) {
  std::deque<Worker> workers(4);
  std::atomic<int> worked{0};
  auto work = [&](Worker& worker, std::size_t i) {
    ++worked;
    return slow_work(worker, i);
  };
  EXPECT_THROW(run_in_order(100000, workers, work,
                            [](std::size_t i, std::string&&) {
                              if (i == 10) throw std::runtime_error("cannot write");
                            }),
               std::runtime_error);
  // The window (four files a thread) bounds what was worked on beyond the failure.
  EXPECT_LE(worked.load(), 11 + 4 * 4 + 4);
}

TEST(InOrder, FewerWorkersThanThreadsWhenThereAreFewFiles) {
  EXPECT_EQ(workers_for(8, 3), 3u);
  EXPECT_EQ(workers_for(8, 0), 1u);
  EXPECT_EQ(workers_for(1, 1000), 1u);
}

}  // namespace
}  // namespace pairscore
