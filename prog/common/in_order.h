#pragma once
// Files worked on by several threads, their results written in input order:
// what a tool writes does not depend on how many threads made it.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pairscore {

// A stream whose text is kept in memory until taken: what one file adds to
// an output, written there when its turn comes.
class CapturedText {
 public:
  CapturedText();
  ~CapturedText();
  CapturedText(const CapturedText&) = delete;
  CapturedText& operator=(const CapturedText&) = delete;

  std::FILE* stream() const { return stream_; }
  // The text written; the stream is closed.
  std::string take();

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* stream_ = nullptr;
};

// Writes `text` to `out` whole (errors are the output's to report).
inline void put_text(std::FILE* out, const std::string& text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), out);
}

// Calls work(workers[t], i) for every i below `count`, thread t with a
// worker of its own (one thread per worker), and emit(i, result) on the
// calling thread in the order of i. At most a window of results, a few per
// thread, wait for their turn: memory does not grow with the list. An
// exception of `work` is thrown by the call when the file's turn comes, after
// the results before it were emitted; one of `emit` stops the threads too.
// With one worker everything happens on the calling thread, in turn.
// A worker is done with a file: its reader gives back the buffers' pages
// beyond what small files need, with what they took of a budget that the
// threads' readers share.
template <typename Worker>
void finish_file(Worker& worker) {
  if constexpr (requires { worker.inputs.finish_file(); }) worker.inputs.finish_file();
  if constexpr (requires { worker.reader.finish_file(); }) worker.reader.finish_file();
}

template <typename Workers, typename Work, typename Emit>
void run_in_order(std::size_t count, Workers& workers, Work&& work, Emit&& emit) {
  using Worker = typename Workers::value_type;
  if (workers.size() <= 1 || count <= 1) {
    for (std::size_t i = 0; i < count; ++i) {
      auto result = work(workers.front(), i);
      finish_file(workers.front());
      emit(i, std::move(result));
    }
    return;
  }
  using Result = decltype(work(workers.front(), std::size_t{}));
  struct Slot {
    std::optional<Result> result;
    std::exception_ptr failure;
    bool done = false;
  };
  const std::size_t window = 4 * workers.size();
  std::vector<Slot> slots(window);
  std::mutex mutex;
  std::condition_variable ready, room;
  std::size_t next_taken = 0, next_emitted = 0;
  bool stop = false;

  auto run = [&](Worker& worker) {
    for (;;) {
      std::size_t i;
      {
        std::unique_lock<std::mutex> lock(mutex);
        room.wait(lock, [&] { return stop || next_taken >= count || next_taken < next_emitted + window; });
        if (stop || next_taken >= count) return;
        i = next_taken++;
      }
      Slot done;
      try {
        done.result.emplace(work(worker, i));
      } catch (...) {
        done.failure = std::current_exception();
      }
      finish_file(worker);
      done.done = true;
      const std::lock_guard<std::mutex> lock(mutex);
      slots[i % window] = std::move(done);
      ready.notify_all();
    }
  };
  std::vector<std::thread> threads;
  auto finish = [&] {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    room.notify_all();
    for (std::thread& thread : threads) thread.join();
  };
  try {
    for (Worker& worker : workers) threads.emplace_back(run, std::ref(worker));
    for (std::size_t i = 0; i < count; ++i) {
      Slot turn;
      {
        std::unique_lock<std::mutex> lock(mutex);
        Slot& slot = slots[i % window];
        ready.wait(lock, [&] { return slot.done; });
        turn = std::move(slot);
        slot = Slot{};
        next_emitted = i + 1;
      }
      room.notify_all();
      if (turn.failure) std::rethrow_exception(turn.failure);
      emit(i, std::move(*turn.result));
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

// The workers a run of `count` files on `threads` threads needs: no more
// than there are files.
inline std::size_t workers_for(int threads, std::size_t count) {
  return std::max<std::size_t>(1, std::min<std::size_t>(static_cast<std::size_t>(threads), count));
}

}  // namespace pairscore
