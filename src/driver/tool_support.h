#pragma once
#include <cstdio>
#include <stdexcept>
#include <string>

#include "driver/exit_status.h"
#include "potential/startup_stop.h"

namespace pairscore {

// A command line that cannot be run: bad options or an unreadable list.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// getopt's answer for a missing value (':') or an unknown option.
[[noreturn]] inline void throw_bad_option(int answer, const char* option) {
  throw UsageError(std::string(answer == ':' ? "option " : "unknown option ") + option +
                   (answer == ':' ? " needs a value" : ""));
}

// A companion tool's main(): parse(argc, argv) gives its options, or none when
// it has answered --help or --version; run(options) does the work and gives
// the exit status. Errors are reported once, in one line (usage errors with a
// hint), and end the tool with ExitStartupStop.
template <typename Parse, typename Run>
int run_tool(const char* name, int argc, char** argv, Parse&& parse, Run&& run) {
  try {
    auto options = parse(argc, argv);
    if (!options) return std::fflush(stdout) == 0 ? ExitOk : ExitStartupStop;
    return run(*options);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", name, error.what(), name);
  } catch (const StartupStop& stop) {
    std::fputs(stop.what(), stderr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", name, error.what());
  }
  return ExitStartupStop;
}

// The output file, or standard output for an empty path.
inline std::FILE* open_output(const std::string& path) {
  std::FILE* out = path.empty() ? stdout : std::fopen(path.c_str(), "w");
  if (!out) throw std::runtime_error("cannot write " + path);
  return out;
}

// Closes the output (flushes standard output); what could not be written is an error.
inline void finish_output(std::FILE* out, const std::string& path) {
  const bool failed_before = std::ferror(out) != 0;
  const bool failed = (out == stdout ? std::fflush(out) : std::fclose(out)) != 0;
  if (failed_before || failed) throw std::runtime_error("cannot write " + (path.empty() ? "the output" : path));
}

}  // namespace pairscore
