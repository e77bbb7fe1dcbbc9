// dump-scores: the bits of what pairscore computes, for comparing builds (one
// architecture against another): a digest of every energy of the potential,
// pooled and not, and each structure's total as an exact hexadecimal double.
//   usage: dump-scores DATADIR FILE...
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "io/file_bytes.h"
#include "potential/pair_potential.h"
#include "scoring/score_structure.h"

using namespace pairscore;

namespace {

std::uint64_t digest(const PairPotentialTable& potential) {
  std::uint64_t hash = 0xcbf29ce484222325;  // FNV-1a
  for (std::size_t k = 0; k < potential.energy.size(); ++k) {
    std::uint32_t bits;
    std::memcpy(&bits, &potential.energy[k], sizeof bits);
    for (int byte = 0; byte < 4; ++byte) hash = (hash ^ ((bits >> (8 * byte)) & 0xFF)) * 0x100000001b3;
  }
  return hash;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dump-scores DATADIR FILE...\n");
    return 1;
  }
  const std::string dir = argv[1];
  auto kinds_text = read_file_bytes(dir + "/amino.dat");
  auto counts_text = read_file_bytes(dir + "/kivex.1");
  if (!kinds_text || !counts_text) return 1;
  KindMapTable kinds;
  parse_kind_map(*kinds_text, "amino.dat", kinds);
  PairCountTable counts;
  parse_pair_counts(*counts_text, "kivex.1", kinds.nkind, counts);
  PairPotentialTable pooled, apart;
  build_pair_potential(counts, true, pooled);
  build_pair_potential(counts, false, apart);
  std::printf("potential pooled %016llx\npotential -nosym %016llx\n", static_cast<unsigned long long>(digest(pooled)),
              static_cast<unsigned long long>(digest(apart)));
  StructureData structure;
  for (int k = 2; k < argc; ++k) {
    if (!load_structure_file(argv[k], structure) || structure.nresidues == 0) {
      std::printf("%s not scored\n", argv[k]);
      continue;
    }
    std::printf("%s %a %a\n", argv[k], score(structure, kinds, pooled, 0), score(structure, kinds, apart, 0));
  }
  return 0;
}
