// mmcif-readers-agree: reads each mmCIF file (plain or gzipped) with both of
// the library's mmCIF readers, the one straight from the bytes and gemmi's
// CIF document, and says whether they read the same models, atoms, residues
// and records. With --fast, a file left to gemmi is a failure too.
//   usage: mmcif-readers-agree [--fast] FILE...
#include <cstdio>
#include <cstring>

#include "mmcif_readers.h"

int main(int argc, char** argv) {
  bool need_fast = false;
  int failures = 0;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--fast") == 0) {
      need_fast = true;
      continue;
    }
    pairscore::StructureReader reader;
    pairscore::Structure structure;
    if (reader.read_file(argv[k], structure).problem == pairscore::ReadProblem::CannotOpen) {
      std::fprintf(stderr, "%s: cannot be read\n", argv[k]);
      ++failures;
      continue;
    }
    for (bool aliases : {false, true}) {
      const pairscore::testing::ReadersCompared compared = pairscore::testing::compare_mmcif_readers(reader.text(), aliases);
      if (!compared.agree()) {
        std::fprintf(stderr, "%s: the readers differ%s\n", argv[k], aliases ? " (with aliases)" : "");
        ++failures;
      } else if (compared.deferred && need_fast) {
        std::fprintf(stderr, "%s: left to gemmi\n", argv[k]);
        ++failures;
      }
      if (!compared.agree() || compared.deferred) break;
    }
  }
  return failures == 0 ? 0 : 1;
}
