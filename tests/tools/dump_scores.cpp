// dump-scores: the bits of what pairscore computes, for comparing builds (one
// architecture against another): a digest of every energy of the potential,
// pooled and not, and of its terms', and each structure's total as an exact
// hexadecimal double.
//   usage: dump-scores DATADIR FILE...
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "pairscore/potential/potential.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/structure/structure_reader.h"

using namespace pairscore;

namespace {

std::uint64_t digest(const float* values, std::size_t count, std::uint64_t hash = 0xcbf29ce484222325) {  // FNV-1a
  for (std::size_t k = 0; k < count; ++k) {
    std::uint32_t bits;
    std::memcpy(&bits, &values[k], sizeof bits);
    for (int byte = 0; byte < 4; ++byte) hash = (hash ^ ((bits >> (8 * byte)) & 0xFF)) * 0x100000001b3;
  }
  return hash;
}

std::uint64_t digest(const PairPotentialTable& potential) { return digest(potential.values.data(), potential.values.size()); }

// The energies of the residue-level terms, one table after another (none: the empty digest).
std::uint64_t digest(const TermTables& terms) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (const std::vector<float>& table : terms.energies) hash = digest(table.data(), table.size(), hash);
  return hash;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dump-scores DATADIR FILE...\n");
    return 1;
  }
  Potential pooled = Potential::load_directory(argv[1], true, Log{});
  Potential apart = pooled;
  apart.rebuild(false);
  std::printf("potential pooled %016llx\npotential -nosym %016llx\nterms %016llx\n",
              static_cast<unsigned long long>(digest(pooled.energies())),
              static_cast<unsigned long long>(digest(apart.energies())),
              static_cast<unsigned long long>(digest(pooled.term_tables())));
  StructureReader reader;
  Scorer scorer;
  Structure structure;
  for (int k = 2; k < argc; ++k) {
    if (!reader.read_file(argv[k], structure).ok()) {
      std::printf("%s not scored\n", argv[k]);
      continue;
    }
    std::printf("%s %a %a\n", argv[k], scorer.score(structure, pooled), scorer.score(structure, apart));
  }
  return 0;
}
