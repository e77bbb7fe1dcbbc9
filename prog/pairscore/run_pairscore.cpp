#include "run_pairscore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/input_files.h"
#include "common/tool_support.h"
#include "pairscore/potential/potential.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/structure/structure.h"

namespace pairscore {

namespace {

// What the options have set so far.
struct Settings {
  Log log;              // "-V" raises its verbosity
  bool pooled = true;   // "-nosym" clears it
};

bool is_file_argument(const char* argument) { return argument[0] != '-'; }

// "-V" and "-nosym" change the settings; any other "-..." is ignored.
void apply_option(std::string_view argument, Settings& settings) {
  if (argument == "-V")
    ++settings.log.verbosity;
  else if (argument == "-nosym")
    settings.pooled = false;
}

}  // namespace

int run_pairscore(int argc, char** argv) {
  Settings settings;
  // Options before the first file take effect on start-up too.
  int first_file = 1;
  while (first_file < argc && !is_file_argument(argv[first_file])) apply_option(argv[first_file++], settings);
  Potential potential = load_default_potential(settings.pooled, settings.log);

  InputFiles inputs;
  Scorer scorer;
  Structure structure;
  int write_error = 0;
  for (int k = first_file; k < argc; ++k) {
    const char* argument = argv[k];
    if (!is_file_argument(argument)) {
      apply_option(argument, settings);
      continue;
    }
    const Log& log = settings.log;
    if (potential.pooled() != settings.pooled) potential.rebuild(settings.pooled);
    if (!inputs.read(argument, structure, {.log = log})) continue;
    if (log.verbose()) {
      log.write("number of residues: %d\n", structure.nresidues);
      log.write("number of atoms: %d\n", structure.natoms);
    }
    if (std::printf("%s %f\n", argument, scorer.score(structure, potential, log)) < 0 && write_error == 0)
      write_error = errno;
  }
  if (std::fflush(stdout) != 0 && write_error == 0) write_error = errno;
  if (write_error != 0 || std::ferror(stdout)) {
    // The first write that failed says why.
    std::fprintf(stderr, "pairscore: cannot write the results: %s\n", std::strerror(write_error ? write_error : EIO));
    return ExitOutputFailed;
  }
  return inputs.exit_status();
}

}  // namespace pairscore
