/*
 * Turns one table of OptionRow into both the help text and the tables of getopt_long, so that
 * options are parsed as they are listed. The row functions describe options that tools can share;
 * parse_command_line stores the values of those in SharedSettings and passes other ids to the
 * caller's handler. Bad values and unknown options end in UsageError. The byte limit starts from
 * the environment's setting or the default, may be replaced by an option, and sizes the shared
 * budget only once parsing is over.
 */
#include "common/options.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "common/usage_error.h"
#include "pairscore/chemistry/residue_aliases.h"
#include "pairscore/io/environment.h"
#include "pairscore/io/byte_size.h"
#include "pairscore/structure/structure_reader.h"

namespace pairscore {

OptionRow output_row(const char* what) {
  return {OutputOption, 'o', "output", "FILE", std::string("write ") + what + " to FILE (default: standard output)"};
}
OptionRow list_row() {
  return {ListOption, 'l', "list", "FILE", "also read structure paths from FILE, one per line ('-': stdin)"};
}
OptionRow nosym_row() {
  return {NosymOption, 0, "nosym", nullptr, "keep the two orders of a kind pair apart (as pairscore -nosym)"};
}
// Fills each line greedily: a word joins the line while line, blank and word fit in `width`, else
// it starts the next. With width 7, "read MSE HID" breaks after "read" (4 + 1 + 3 = 8) and keeps
// "MSE HID" together (3 + 1 + 3 = 7). A word longer than `width` gets a line of its own, uncut.
std::string wrapped_words(const std::string& words, std::size_t width) {
  std::string text, line;
  for (std::size_t at = 0; at < words.size();) {
    std::size_t end = words.find(' ', at);
    if (end == std::string::npos) end = words.size();
    const std::string word = words.substr(at, end - at);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      text += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  return text + line;
}

OptionRow aliases_row() {
  // The list of the aliases in lines that fit beside the options.
  return {AliasesOption, 0, "aliases", nullptr, wrapped_words("read " + aliases_text(), 59)};
}
OptionRow models_row(const char* help) { return {ModelsOption, 0, "models", "WHICH", help}; }
OptionRow max_file_size_row() {
  return {MaxFileSizeOption, 0, "max-file-size", "SIZE",
          "skip a structure file of more than SIZE bytes\n"
          "(after decompression; K, M, G, T: powers of 1024;\n"
          "default $PAIRSCORE_MAX_FILE_SIZE, else 4G)"};
}
OptionRow threads_row() {
  return {ThreadsOption, 'j', "threads", "N",
          "read and score N files at a time (default 1; 0: one per\n"
          "processor); the output is the same, in input order"};
}
OptionRow help_row() { return {HelpOption, 'h', "help", nullptr, "show this help and exit"}; }
OptionRow version_row(const char* help) { return {VersionOption, 0, "version", nullptr, help}; }

std::string options_help(const std::vector<OptionRow>& rows, int column) {
  std::string text;
  for (const OptionRow& row : rows) {
    std::string names = row.letter ? std::string("  -") : std::string("      --");
    if (row.letter) names.append(1, row.letter).append(", --");
    names += row.name;
    if (row.value) names += std::string(" ") + row.value;
    const auto width = static_cast<std::size_t>(column);
    const auto first = static_cast<std::size_t>(row.first_line_column ? row.first_line_column : column);
    // Pads the names up to the help, or adds two blanks when they already reach it: "  -h, --help"
    // is 12 long, so a first column of 20 adds 8. Later help lines are indented by `column`
    // whatever the first line used.
    text += names + std::string(names.size() < first ? first - names.size() : 2, ' ');
    for (char c : row.help) {
      text += c;
      if (c == '\n') text.append(width, ' ');
    }
    text += '\n';
  }
  return text;
}

namespace {

// More threads than this are a typing error rather than a machine.
constexpr long MaxThreads = 4096;

// The argument in which getopt met a bad option. An unknown letter inside a
// group of short options, as in "-nosym", leaves optind on that argument;
// anywhere else getopt has moved past it.
const char* bad_option_argument(int argc, char** argv) {
  // strchr finds the terminating nul when asked for 0, so a zero optopt has to be ruled out before
  // the search.
  auto short_group_with = [](const char* argument, int letter) {
    return argument[0] == '-' && argument[1] != '-' && letter != 0 && std::strchr(argument + 1, letter) != nullptr;
  };
  const char* previous = optind > 1 ? argv[optind - 1] : nullptr;
  // When the bad letter ends its group, getopt has already moved on, so the group is the argument
  // before optind; this is tried before the argument at optind.
  if (previous && short_group_with(previous, optopt) && previous[std::strlen(previous) - 1] == optopt) return previous;
  if (optind < argc && short_group_with(argv[optind], optopt)) return argv[optind];
  return previous ? previous : "";
}

int threads_or_throw(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(text, &end, 10);
  // Rejects text without digits (end == text), trailing characters as in "4x", and numbers that
  // overflow a long (errno).
  if (end == text || *end != '\0' || errno != 0 || n < 0 || n > MaxThreads)
    throw UsageError(std::string("--threads wants a number of threads from 0 to ") + std::to_string(MaxThreads) +
                     ", not '" + text + "'");
  if (n > 0) return static_cast<int>(n);
  const unsigned processors = std::thread::hardware_concurrency();
  // hardware_concurrency() may return 0 when the count is unknown; one thread is used then.
  return processors > 0 ? static_cast<int>(std::min<unsigned>(processors, MaxThreads)) : 1;
}

std::uint64_t byte_size_or_throw(const std::string& what, const char* text) {
  const std::optional<std::uint64_t> bytes = parse_byte_size(text);
  if (!bytes) throw UsageError(bad_size_text(what, text));
  return *bytes;
}

}  // namespace

CommandLine parse_command_line(int argc, char** argv, const std::vector<OptionRow>& rows, SharedSettings& settings,
                               const std::function<void(int id, const char* value)>& handle) {
  std::vector<option> long_options;
  // The leading colon makes getopt_long answer ':' for a missing value and '?' for an unknown
  // option, which the switch below tells apart.
  std::string letters = ":";
  for (const OptionRow& row : rows) {
    long_options.push_back({row.name, row.value ? required_argument : no_argument, nullptr, row.id});
    if (row.letter) {
      letters += row.letter;
      if (row.value) letters += ':';
    }
  }
  long_options.push_back({nullptr, 0, nullptr, 0});
  try {
    settings.max_file_bytes = max_file_bytes_setting().value_or(DefaultMaxFileBytes);
  } catch (const SettingError& error) {
    throw UsageError(error.what());
  }

  CommandLine line;
  opterr = 0;
  // getopt keeps its position in globals, so the scan is set back to the first argument.
  optind = 1;
  int answer;
  while ((answer = getopt_long(argc, argv, letters.c_str(), long_options.data(), nullptr)) != -1) {
    int id = answer;
    // A short option comes back as its letter and a long one as its row's id; mapping the letter
    // to the id lets both spellings reach the same case.
    for (const OptionRow& row : rows)
      if (row.letter && row.letter == answer) id = row.id;
    switch (id) {
      case OutputOption: settings.output_path = optarg; break;
      case ListOption: settings.list_paths.emplace_back(optarg); break;
      case NosymOption: settings.pooled = false; break;
      case AliasesOption: settings.aliases = true; break;
      case ModelsOption:
        if (std::strcmp(optarg, "all") != 0 && std::strcmp(optarg, "first") != 0)
          throw UsageError(std::string("--models wants first or all, not '") + optarg + "'");
        settings.all_models = std::strcmp(optarg, "all") == 0;
        break;
      case MaxFileSizeOption: settings.max_file_bytes = byte_size_or_throw("--max-file-size", optarg); break;
      case ThreadsOption: settings.threads = threads_or_throw(optarg); break;
      // Returns at once: later arguments are not looked at, and no operands or budget are set.
      case HelpOption: line.ask = CommandLine::Help; return line;
      case VersionOption: line.ask = CommandLine::Version; return line;
      case ':': throw UsageError(std::string("option ") + bad_option_argument(argc, argv) + " needs a value");
      case '?': throw UsageError(std::string("unknown option ") + bad_option_argument(argc, argv));
      default: handle(id, optarg); break;
    }
  }
  for (int k = optind; k < argc; ++k) line.operands.emplace_back(argv[k]);
  // One byte more than the limit, so the default of 4 GiB gives 4294967297. Limits from
  // NoByteLimit - 1 up become NoByteLimit, which keeps the + 1 away from values that large.
  settings.budget = std::make_shared<ByteBudget>(
      settings.max_file_bytes >= NoByteLimit - 1 ? NoByteLimit : settings.max_file_bytes + 1);
  return line;
}

}  // namespace pairscore
