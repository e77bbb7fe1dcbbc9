#pragma once
// Many files scored by several threads without the GIL.
#include <pybind11/pybind11.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "pairscore/scoring/scorer.h"
#include "pairscore/structure/structure_reader.h"

namespace pairscore::python {

// Calls work(k, reader, scorer, structure) for every path k, from `threads`
// threads (each with its own reader, scorer and structure) and without the
// GIL, which `work` must not need.
template <typename Work>
void for_each_file(const std::vector<std::string>& paths, int threads, Work&& work) {
  if (threads < 1) throw pybind11::value_error("threads must be at least 1");
  pybind11::gil_scoped_release release;
  auto run = [&](std::size_t first, std::size_t step) {
    StructureReader reader;
    Scorer scorer;
    Structure structure;
    for (std::size_t k = first; k < paths.size(); k += step) work(k, reader, scorer, structure);
  };
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(threads), std::max<std::size_t>(paths.size(), 1));
  std::vector<std::thread> workers;
  for (std::size_t t = 1; t < count; ++t) workers.emplace_back(run, t, count);
  run(0, count);
  for (std::thread& worker : workers) worker.join();
}

}  // namespace pairscore::python
