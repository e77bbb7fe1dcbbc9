#pragma once
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/exit_status.h"
#include "pairscore/io/log.h"
#include "pairscore/potential/data_path.h"
#include "pairscore/potential/potential.h"
#include "pairscore/potential/potential_form.h"
#include "pairscore/potential/residue_statistics.h"
#include "common/messages.h"
#include "common/output_file.h"
#include "common/usage_error.h"

namespace pairscore {

// The potential of "amino.dat", "kivex.1" and, when it is there, "form.txt",
// found through DATADIR.
inline Potential load_default_potential(bool pooled, const Log& log) {
  return Potential::load(data_path("amino.dat"), data_path("kivex.1"), pooled, log,
                         data_path(std::string(FormFileName)));
}

// The same with its residue statistics, when the directory has them.
inline Potential load_default_potential_with_statistics(bool pooled, const Log& log) {
  Potential potential = load_default_potential(pooled, log);
  potential.load_statistics(data_path(std::string(StatisticsFileName)));
  return potential;
}

// --version of a tool that scores: its version and the form of the potential
// it would load.
inline void print_version(const char* tool) {
  std::printf("%s %s\n", tool, PAIRSCORE_VERSION);
  const char* directory = std::getenv("DATADIR");
  std::printf("potential form in %s: %s\n", directory ? directory : ".",
              form_summary(read_form_file(data_path(std::string(FormFileName)))).c_str());
}

// The argument in which getopt met a bad option. An unknown letter inside a
// group of short options, as in "-nosym", leaves optind on that argument;
// anywhere else getopt has moved past it.
inline const char* bad_option_argument(int argc, char** argv) {
  auto short_group_with = [](const char* argument, int letter) {
    return argument[0] == '-' && argument[1] != '-' && letter != 0 && std::strchr(argument + 1, letter) != nullptr;
  };
  const char* previous = optind > 1 ? argv[optind - 1] : nullptr;
  if (previous && short_group_with(previous, optopt) && previous[std::strlen(previous) - 1] == optopt) return previous;
  if (optind < argc && short_group_with(argv[optind], optopt)) return argv[optind];
  return previous ? previous : "";
}

// Appends the structure paths listed in a file, one per line ("-": standard
// input); empty lines are skipped.
inline void read_list(const std::string& path, std::vector<std::string>& structures) {
  std::ifstream file;
  std::istream* in = &std::cin;
  if (path != "-") {
    file.open(path);
    if (!file) throw UsageError("cannot read the list " + path);
    in = &file;
  }
  std::string line;
  while (std::getline(*in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) structures.push_back(line);
  }
  if (in->bad()) throw UsageError("cannot read the list " + path);
}

// The structures and the lists they were read from: every file a tool reads.
inline std::vector<std::string> with_lists(std::vector<std::string> structures, const std::vector<std::string>& lists) {
  structures.insert(structures.end(), lists.begin(), lists.end());
  return structures;
}

// The value of --models: whether every model is read ("all") or the first ("first").
inline bool parse_models(const std::string& value) {
  if (value == "all") return true;
  if (value == "first") return false;
  throw UsageError("--models wants first or all, not '" + value + "'");
}

// getopt's answer for a missing value (':') or an unknown option.
[[noreturn]] inline void throw_bad_option(int answer, int argc, char** argv) {
  const std::string option = bad_option_argument(argc, argv);
  throw UsageError(answer == ':' ? "option " + option + " needs a value" : "unknown option " + option);
}

// A companion tool's main(): parse(argc, argv) gives its options, or none when
// it has answered --help or --version; run(options) does the work and gives
// the exit status. Errors are reported once, in one line (usage errors with a
// hint), and end the tool with ExitStartupStop, or ExitOutputFailed when its
// output cannot be written.
template <typename Parse, typename Run>
int run_tool(const char* name, int argc, char** argv, Parse&& parse, Run&& run) {
  try {
    auto options = parse(argc, argv);
    if (!options) return std::fflush(stdout) == 0 ? ExitOk : ExitOutputFailed;
    return run(*options);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", name, error.what(), name);
  } catch (const PotentialError& error) {
    std::fputs(companion_stop_line(name, error).c_str(), stderr);
  } catch (const OutputError& error) {
    std::fprintf(stderr, "%s: %s\n", name, error.what());
    return ExitOutputFailed;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", name, error.what());
  }
  return ExitStartupStop;
}

}  // namespace pairscore
