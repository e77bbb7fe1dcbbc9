#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "io/processor.h"
#include "pairscore/io/log.h"

namespace pairscore {
// Kernel sets by name in test output.
inline std::ostream& operator<<(std::ostream& out, KernelSet kernels) { return out << kernel_set_name(kernels); }
}  // namespace pairscore

namespace pairscore::testing {

// A path of this process's own in the tests' temporary directory: the same
// test may run in two processes at once (ctest runs each test on its own and
// the whole binary again with other kernels).
inline std::string scratch_path(const std::string& name) {
  return ::testing::TempDir() + "/" + name + "." + std::to_string(::getpid());
}

// Diagnostics to standard error, verbose ones included.
inline const Log Verbose{stderr, 1};

// Runs `body` and returns what it wrote to standard error.
template <typename Body>
std::string stderr_of(Body&& body) {
  ::testing::internal::CaptureStderr();
  body();
  return ::testing::internal::GetCapturedStderr();
}

}  // namespace pairscore::testing

#include <cstdio>

#include "pairscore/structure/structure_reader.h"

namespace pairscore::testing {

// The structure of a coordinate file's text, as the reader reads it.
inline Structure parse(const std::string& text, const Log& log = Log::quiet()) {
  Structure structure;
  StructureReader().read_bytes(text, structure, {.log = log});
  return structure;
}

// One ATOM record in the fixed PDB columns.
inline std::string atom_line(const char* name, const char* residue, int number, double x, double y, double z,
                             char chain = 'A', char insertion = ' ', char altloc = ' ') {
  char line[100];
  std::snprintf(line, sizeof line, "ATOM  %5d %-4s%c%-3s %c%4d%c   %8.3f%8.3f%8.3f  1.00  0.00\n", 1,
                (std::string(" ") + name).c_str(), altloc, residue, chain, number, insertion, x, y, z);
  return line;
}

}  // namespace pairscore::testing

#include <random>

#include "pairscore/io/file_bytes.h"
#include "pairscore/potential/kind_map.h"
#include "pairscore/potential/pair_potential.h"

namespace pairscore::testing {

// Kinds and energies at random: each atom type gets one of `nkind` kinds, and
// every entry of those kinds an energy in [-0.05, 0.1).
struct RandomTables {
  KindMapTable kinds;
  PairPotentialTable potential;
  RandomTables(std::mt19937_64& random, int nkind) {
    kinds.nkind = nkind;
    for (int t = 0; t < AtomTypeCount; ++t) kinds.kind_of_type[t] = static_cast<int>(random() % nkind);
    std::uniform_real_distribution<float> energy(-0.05f, 0.1f);
    for (int i = 0; i < nkind; ++i)
      for (int j = 0; j < nkind; ++j)
        for (int b = 0; b < DistanceBinCount; ++b) potential.at(i, j, b) = energy(random);
  }
};

// The map and counts of the default potential in data/, parsed; false when
// the files cannot be read.
inline bool parse_shipped_potential(KindMapTable& kinds, PairCountTable& counts) {
  const std::string dir = PAIRSCORE_DATA_DIR;
  auto kinds_text = read_file_bytes(dir + "/amino.dat");
  auto counts_text = read_file_bytes(dir + "/kivex.1");
  if (!kinds_text || !counts_text) return false;
  parse_kind_map(*kinds_text, "amino.dat", kinds);
  parse_pair_counts(*counts_text, "kivex.1", kinds.nkind, counts);
  return true;
}

}  // namespace pairscore::testing
