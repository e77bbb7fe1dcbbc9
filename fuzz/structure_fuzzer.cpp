// The structure reader on arbitrary bytes (PDB text, mmCIF, gzip), then scoring: the total is finite
// (the table has no -inf), and the fast evaluation gives the bits of the plain
// loop over all pairs, warnings included.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string_view>

#include "fuzz_support.h"
#include "plain.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/structure/structure_reader.h"

using namespace pairscore;

namespace {

struct Tables {
  KindMapTable kinds;
  PairPotentialTable potential;
  Tables() {
    std::mt19937 random(3);
    kinds.nkind = 11;
    for (int t = 0; t < AtomTypeCount; ++t) kinds.kind_of_type[t] = static_cast<int>(random() % 11);
    for (float& e : potential.values) e = std::uniform_real_distribution<float>(-0.05f, 0.1f)(random);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Tables tables;
  static Structure structure;
  static StructureReader reader;
  static Scorer scorer;
  const int verbosity = size % 3 == 0;
  const Log log = fuzz::log_at(verbosity);
  ReadOptions options;
  options.log = log;
  options.aliases = size % 2 == 0;
  const bool read =
      reader.read_bytes(std::string_view(reinterpret_cast<const char*>(data), size), structure, options).ok();
  FUZZ_CHECK(read || structure.natoms == 0);
  FUZZ_CHECK(structure.natoms == static_cast<int>(structure.atom_xyz.size()));
  for (int a = 0; a < structure.natoms; ++a) {
    FUZZ_CHECK(structure.atom_residue[a] >= 0 && structure.atom_residue[a] < structure.nresidues);
    FUZZ_CHECK(a == 0 || structure.atom_residue[a] >= structure.atom_residue[a - 1]);
    FUZZ_CHECK(structure.atom_type[a] >= 0 && structure.atom_type[a] < AtomTypeCount);
  }
  const double fast = scorer.score(structure, {tables.kinds, tables.potential}, log);
  FUZZ_CHECK(std::isfinite(fast));
  if (structure.natoms <= 3000) {
    const double plain = plain::score(structure, tables.kinds, tables.potential, verbosity);
    FUZZ_CHECK(std::memcmp(&fast, &plain, sizeof fast) == 0);
  }
  return 0;
}
