#pragma once
// Many files scored by several threads without the GIL.
#include <pybind11/pybind11.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pairscore/scoring/scorer.h"
#include "pairscore/structure/structure_reader.h"

namespace pairscore::python {

// Calls work(k, reader, scorer, structure) for every path k, from `threads`
// threads (each with its own reader, scorer and structure, taking the next
// file as it finishes one) and without the GIL, which `work` must not need.
// Meanwhile the calling thread runs Python's signal handlers every tenth of
// a second: Ctrl-C stops the threads taking files, and once each has
// finished the file in hand KeyboardInterrupt is raised (what was scored is
// dropped). An exception of `work` stops them too, and is raised here.
template <typename Work>
void for_each_file(const std::vector<std::string>& paths, int threads, Work&& work) {
  if (threads < 1) throw pybind11::value_error("threads must be at least 1");
  const std::size_t count =
      std::min<std::size_t>(static_cast<std::size_t>(threads), std::max<std::size_t>(paths.size(), 1));
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t running = count;
  std::exception_ptr failure;
  auto run = [&] {
    try {
      StructureReader reader;
      Scorer scorer;
      Structure structure;
      while (!stop) {
        const std::size_t k = next++;
        if (k >= paths.size()) break;
        work(k, reader, scorer, structure);
      }
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex);
      if (!failure) failure = std::current_exception();
      stop = true;
    }
    const std::lock_guard<std::mutex> lock(mutex);
    --running;
    finished.notify_all();
  };
  bool interrupted = false;
  {
    pybind11::gil_scoped_release release;
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < count; ++t) workers.emplace_back(run);
    std::unique_lock<std::mutex> lock(mutex);
    while (running > 0) {
      if (finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return running == 0; })) break;
      lock.unlock();
      {
        pybind11::gil_scoped_acquire acquire;
        if (!interrupted && PyErr_CheckSignals() != 0) {
          interrupted = true;
          stop = true;
        }
      }
      lock.lock();
    }
    lock.unlock();
    for (std::thread& worker : workers) worker.join();
  }
  // The handler's exception (KeyboardInterrupt) is the thread's error indicator.
  if (interrupted) throw pybind11::error_already_set();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace pairscore::python
