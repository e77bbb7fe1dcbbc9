#pragma once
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
#include "pairscore/io/environment.h"
#include "pairscore/io/log.h"
#include "pairscore/potential/potential.h"
#include "pairscore/potential/potential_form.h"
#include "pairscore/potential/residue_statistics.h"
#include "pairscore/structure/structure_reader.h"
#include "common/messages.h"
#include "common/options.h"
#include "common/output_file.h"
#include "common/usage_error.h"

namespace pairscore {

// The potential of the default directory ($DATADIR, else the current one):
// its kind map, pair counts and, when they are there, form and terms' counts.
inline Potential load_default_potential(bool pooled, const Log& log) {
  return Potential::load_directory(PotentialDirectory::by_default(), pooled, log, false);
}

// The same with its residue statistics, when the directory has them.
inline Potential load_default_potential_with_statistics(bool pooled, const Log& log) {
  return Potential::load_directory(PotentialDirectory::by_default(), pooled, log, true);
}

// What a tool's shared settings ask of the reader. With several threads
// their readers share one budget of the largest file's bytes (each
// thread's worker gives its buffers back after each file: run_in_order).
inline ReadOptions read_options_of(const SharedSettings& shared) {
  ReadOptions options;
  options.all_models = shared.all_models;
  options.aliases = shared.aliases;
  options.max_file_bytes = shared.max_file_bytes;
  if (shared.threads != 1) options.budget = shared.budget.get();
  return options;
}

// --version of a tool that scores: its version and the form of the potential
// it would load.
inline void print_version(const char* tool) {
  std::printf("%s %s\n", tool, PAIRSCORE_VERSION);
  const PotentialDirectory directory = PotentialDirectory::by_default();
  std::printf("potential form in %s: %s\n", directory.name().c_str(), form_summary(read_form_file(directory.form())).c_str());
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

// The same and the files of the potential the tool loads, which no output may replace.
inline std::vector<std::string> with_potential(std::vector<std::string> inputs) {
  const std::vector<std::string> potential = PotentialDirectory::by_default().files();
  inputs.insert(inputs.end(), potential.begin(), potential.end());
  return inputs;
}

// Answers --help (the intro, the options and the outro, a blank line
// between them) and --version; true when the tool has nothing more to do.
// A command line with no structure and no list gets the usage line and a
// UsageError (status 1).
inline bool answered(const CommandLine& line, const SharedSettings& shared, const char* tool, const char* intro,
                     const std::vector<OptionRow>& rows, const char* outro, int column = 21,
                     bool potential_in_version = true) {
  if (line.ask == CommandLine::Help) {
    std::fputs((std::string(intro) + "\n" + options_help(rows, column) + "\n" + outro).c_str(), stdout);
    return true;
  }
  if (line.ask == CommandLine::Version) {
    if (potential_in_version)
      print_version(tool);
    else
      std::printf("%s %s\n", tool, PAIRSCORE_VERSION);
    return true;
  }
  if (line.operands.empty() && shared.list_paths.empty()) {
    const std::string_view usage(intro);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(usage.substr(0, usage.find('\n')).size()), intro);
    throw UsageError("no structure given: name the files, or a list of them with -l FILE (- for standard input)");
  }
  return false;
}

// A companion tool's main(): parse(argc, argv) gives its options, or none when
// it has answered --help or --version; run(options) does the work and gives
// the exit status. Errors are reported once, in one line (usage errors with a
// hint), and end the tool with ExitStartupStop, or ExitOutputFailed when its
// output cannot be written.
template <typename Parse, typename Run>
int run_tool(const char* name, int argc, char** argv, Parse&& parse, Run&& run) {
  if (const std::string problem = kernels_setting_problem(); !problem.empty())
    std::fprintf(stderr, "%s: warning: %s\n", name, problem.c_str());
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
