// pairscore-plain: the whole program built from the plain implementations,
// for the benchmark to time against pairscore on the same inputs. Same
// arguments, same output.
#include <cstdio>
#include <string>

#include "pairscore/io/file_bytes.h"
#include "plain.h"
#include "pairscore/potential/data_path.h"
#include "pairscore/potential/kind_map.h"
#include "pairscore/potential/potential_error.h"

using namespace pairscore;

int main(int argc, char** argv) {
  KindMapTable kinds;
  try {
    kinds = read_kind_map(data_path("amino.dat"));
  } catch (const PotentialError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  // The form file says which pairs score and how the energies come from the counts.
  const PotentialForm form = read_form_file(data_path(std::string(FormFileName)));
  static PairPotentialTable potential;
  if (!plain::load_pair_potential(data_path("kivex.1"), kinds.nkind, true, potential, form)) return 1;
  Structure structure;
  int status = 0;
  for (int k = 1; k < argc; ++k) {
    if (argv[k][0] == '-') continue;
    if (!plain::read_structure(argv[k], structure)) {
      std::fprintf(stderr, "Warning, Fail to open file: %s\n", argv[k]);
      status = 2;
      continue;
    }
    std::printf("%s %f\n", argv[k], plain::score(structure, kinds, potential, 0, form));
  }
  return status;
}
