#include "run_pairscore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "common/input_files.h"
#include "common/tool_support.h"
#include "pairscore/io/environment.h"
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

constexpr const char* Usage =
    "Usage: pairscore [-V] [-nosym] FILE...  (amino.dat and kivex.1 are read from $DATADIR, else from here)\n";

bool is_file_argument(const char* argument) { return argument[0] != '-'; }

bool is_help(std::string_view argument) { return argument == "-h" || argument == "--help"; }

// "-V" and "-nosym" change the settings; any other "-..." is ignored, with a
// warning: a different total in silence is a wrong total for one who meant
// -nosym and wrote --nosym.
void apply_option(std::string_view argument, Settings& settings) {
  if (argument == "-V")
    ++settings.log.verbosity;
  else if (argument == "-nosym")
    settings.pooled = false;
  else
    std::fprintf(stderr, "pairscore: warning: ignoring the unknown option '%.*s' (the options are -V and -nosym%s)\n",
                 static_cast<int>(argument.size()), argument.data(),
                 argument.starts_with("-j") || argument.starts_with("--threads")
                     ? "; pairscore-table -j N scores files on N threads"
                     : "");
}

}  // namespace

int run_pairscore(int argc, char** argv) {
  // No argument at all, or -h or --help: how to call it (standard output stays empty).
  for (int k = 1; k < argc; ++k)
    if (is_help(argv[k])) {
      std::fputs(Usage, stderr);
      return ExitOk;
    }
  if (argc <= 1) std::fputs(Usage, stderr);
  Settings settings;
  ReadOptions read_options;
  try {
    if (const std::optional<std::uint64_t> bytes = max_file_bytes_setting()) read_options.max_file_bytes = *bytes;
  } catch (const SettingError& error) {
    std::fprintf(stderr, "pairscore: %s\n", error.what());
    return ExitStartupStop;
  }
  if (const std::string problem = kernels_setting_problem(); !problem.empty())
    std::fprintf(stderr, "pairscore: warning: %s\n", problem.c_str());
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
    read_options.log = log;
    if (!inputs.read(argument, structure, read_options)) continue;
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
