/*
 * Runs the program from its arguments: options and files are taken from left to right, and each
 * file that can be read gives one line with its score. Options act on the global settings, so one
 * placed between files affects only the files after it. A file that cannot be read does not stop
 * the run but shows in the exit status.
 */
#include "driver/run_pairscore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "driver/settings.h"
#include "potential/kind_map.h"
#include "potential/pair_potential.h"
#include "scoring/score_structure.h"
#include "scoring/structure.h"

namespace pairscore {

namespace {

// An empty argument counts as a file, a lone "-" as an option.
bool is_file_argument(const char* argument) { return argument[0] != '-'; }

// "-V" and "-nosym" change the settings; any other "-..." is ignored.
void apply_option(std::string_view argument) {
  if (argument == "-V")
    ++Verbosity;
  else if (argument == "-nosym")
    Symmetrize = false;
}

}  // namespace

void init_potential() {
  load_kind_map();
  load_pair_potential();
}

int run_pairscore(int argc, char** argv) {
  // Options before the first file take effect on start-up too.
  int first_file = 1;
  while (first_file < argc && !is_file_argument(argv[first_file])) apply_option(argv[first_file++]);
  init_potential();
  bool potential_symmetric = Symmetrize;

  bool unreadable = false;
  for (int k = first_file; k < argc; ++k) {
    const char* argument = argv[k];
    if (!is_file_argument(argument)) {
      apply_option(argument);
      continue;
    }
    // The energies are rebuilt from the loaded counts only when the setting differs from the one
    // they were built with, and only once a file needs them.
    if (potential_symmetric != Symmetrize) {
      build_pair_potential(PairCounts, Symmetrize, PairPotential);
      potential_symmetric = Symmetrize;
    }
    if (!read_structure(argument)) {
      unreadable = true;
      continue;
    }
    std::printf("%s %f\n", argument, score_structure());
  }
  // Output is buffered, so a failed write may not show before this flush. This status takes
  // precedence over that for unreadable input.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "pairscore: cannot write the results: %s\n", std::strerror(errno));
    return ExitOutputFailed;
  }
  return unreadable ? ExitUnreadableInput : ExitOk;
}

}  // namespace pairscore
