#pragma once
#include "pairscore/io/byte_budget.h"
// The companion tools' command lines: one table of options per tool, made of
// the rows they share and rows of their own, from which both the parsing and
// the help are made.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pairscore {

// One option: what the tool's handler is told, its names, the name of its
// value ("FILE"; none for a flag) and its help (lines after the first are
// indented to the help column; the first may begin further right, to line up
// with a row above it).
struct OptionRow {
  int id;
  char letter;  // the short name, or 0
  const char* name;
  const char* value;
  std::string help;
  int first_line_column = 0;  // 0: the help column
};

// The options the tools share; a tool numbers its own from FirstToolOption.
enum SharedOption {
  OutputOption = 1000,
  ListOption,
  NosymOption,
  AliasesOption,
  ModelsOption,
  MaxFileSizeOption,
  ThreadsOption,
  HelpOption,
  VersionOption,
  FirstToolOption = 1100,
};

OptionRow output_row(const char* what);  // -o FILE: "write WHAT to FILE"
OptionRow list_row();
OptionRow nosym_row();
OptionRow aliases_row();
OptionRow models_row(const char* help);
OptionRow max_file_size_row();
OptionRow threads_row();  // -j N: files scored on N threads
OptionRow help_row();
OptionRow version_row(const char* help = "show the version and the form of the potential, and exit");

// What the shared options set.
struct SharedSettings {
  std::string output_path;
  std::vector<std::string> list_paths;
  bool pooled = true;
  bool aliases = false;
  bool all_models = false;
  // The most bytes of a structure file: --max-file-size, else
  // $PAIRSCORE_MAX_FILE_SIZE, else the library's default.
  std::uint64_t max_file_bytes = 0;
  // The threads that read and score the files (--threads); the output is
  // the same for every number.
  int threads = 1;
  // What the files read at once share: max_file_bytes (and the byte past it
  // that tells a file at the limit from a larger one), so that N threads
  // take no more than one file may.
  std::shared_ptr<ByteBudget> budget;
};

// Words in lines of at most `width` characters, each line but the last
// ended by a newline.
std::string wrapped_words(const std::string& words, std::size_t width);

// The options of `rows` as --help lists them, the help of each beginning at
// `column` (after at least one blank, two when the option is as wide).
std::string options_help(const std::vector<OptionRow>& rows, int column);

// What a command line asks for.
struct CommandLine {
  enum Ask { Run, Help, Version };
  Ask ask = Run;
  std::vector<std::string> operands;  // the structure files named
};

// Parses a tool's command line by its rows: the shared options into
// `settings`, the tool's own through handle(id, value). --help and --version
// are answered as soon as they are met. Throws UsageError for an unknown
// option, a missing value or a bad value of a shared option.
CommandLine parse_command_line(int argc, char** argv, const std::vector<OptionRow>& rows, SharedSettings& settings,
                               const std::function<void(int id, const char* value)>& handle);

}  // namespace pairscore
