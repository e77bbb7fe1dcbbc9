// pairscore-count: derives a pair-count file from a set of structures.
#include <unistd.h>

#include <array>
#include <deque>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/in_order.h"
#include "common/input_files.h"
#include "common/options.h"
#include "common/output_file.h"
#include "common/paths.h"
#include "common/tool_support.h"
#include "pairscore/potential/residue_statistics.h"
#include "pairscore/scoring/pair_counter.h"
#include "pairscore/scoring/statistics_builder.h"
#include "pairscore/scoring/term_counter.h"
#include "pairscore/structure/structure_reader.h"
#include "pairscore/io/file_bytes.h"
#include "pairscore/potential/kind_map.h"
#include "pairscore/potential/potential.h"
#include "pairscore/potential/potential_error.h"
#include "pairscore/potential/potential_form.h"
#include "pairscore/structure/structure.h"

namespace pairscore {
namespace {

// The first line doubles as the usage line: answered() cuts this text at its first newline and
// prints that part to stderr when neither a file nor a list is given, so it has to make sense
// alone.
const char* const Intro =
    "Usage: pairscore-count [options] FILE...\n"
    "   or: pairscore-count --compile DIR...\n"
    "Counts the pairs of heavy atoms in different residues closer than 15 A in the\n"
    "given structures, per pair of atom kinds and 0.5 A distance bin, and writes a\n"
    "pair-count file that pairscore reads as kivex.1.\n";

const char* const Outro =
    "Structures are PDB text (ATOM records) or mmCIF (_atom_site rows of group\n"
    "ATOM, recognised by a first line beginning with data_), plain or gzipped\n"
    "(recognised by the gzip magic number), read exactly as pairscore reads them.\n"
    "With --min-separation, --max-distance or --pseudocount the potential has a form\n"
    "of its own, written as form.txt beside the -o file (which is then needed).\n"
    "When the -o file is DIR/kivex.1 and DIR holds an amino.dat, the potential's\n"
    "compiled table is written too, as DIR/compiled-potential.bin.\n"
    "Exit status: 0 success, 1 bad options or atom-kind map or output, 2 some\n"
    "structure files could not be read (they are skipped, the counts are written).\n";

// Numbering starts at FirstToolOption (1100) to stay clear of the shared ids from 1000 on.
// FirstTermOption has to stay last, because the ids after it are computed, not named: it is 1106,
// and the option for TermFormKeys[k] is 1106 + k.
enum {
  KindsOption = FirstToolOption,
  SeparationOption,
  DistanceOption,
  PseudocountOption,
  StatisticsOption,
  CompileOption,
  // One option for each key of a term in the form file, in the order of TermFormKeys.
  FirstTermOption,
};

// The keys of the terms in the form file, which are the options' names too.
const std::vector<std::string> TermFormKeys = [] {
  std::vector<std::string> keys;
  // Each term gives two neighbouring keys, so term t has its weight at index 2t and its
  // pseudocount at 2t + 1. The rows below pick their names by these indices: 0, 2 and 4 are
  // weights, 1, 3 and 5 pseudocounts.
  for (std::string_view term : TermNames)
    for (const char* what : {"-weight", "-pseudocount"}) keys.push_back(std::string(term) + what);
  return keys;
}();

// This table has to stay below TermFormKeys: globals of one source file are initialised in the
// order they are defined, and the term rows keep c_str() pointers into those strings. The pointers
// hold because that vector is const and lives as long as the program.
const std::vector<OptionRow> Rows = {
    {KindsOption, 'k', "kinds", "FILE", "atom-kind map (default: amino.dat in $DATADIR, else here)"},
    output_row("the counts"),
    list_row(),
    {SeparationOption, 0, "min-separation", "N",
     "leave out pairs of the same chain fewer than N residues\n"
     "apart (default 1: none)"},
    {DistanceOption, 0, "max-distance", "D",
     "score no pair at D angstroms or more (a multiple of 0.5;\n"
     "default 15); the counts are taken to 15 angstroms",
     26},
    {PseudocountOption, 0, "pseudocount", "L", "add L times the expected count to each count (default 0)", 26},
    {FirstTermOption + 0, 0, TermFormKeys[0].c_str(), "W",
     "also count the burial term (how many residues lie\n"
     "around each) and weigh it W in the total",
     26},
    {FirstTermOption + 2, 0, TermFormKeys[2].c_str(), "W",
     "the same for the orientation term (how the side chains\n"
     "of residues near each other face each other)"},
    {FirstTermOption + 4, 0, TermFormKeys[4].c_str(), "W",
     "the same for the local term (how far apart residues 1\n"
     "to 4 apart in a chain lie); each term's counts go\n"
     "beside the -o file, the weights into its form.txt",
     26},
    {FirstTermOption + 1, 0, TermFormKeys[1].c_str(), "L", "the burial term's pseudocount (default 0.1)"},
    {FirstTermOption + 3, 0, TermFormKeys[3].c_str(), "L", "the orientation term's pseudocount (default 1)"},
    {FirstTermOption + 5, 0, TermFormKeys[5].c_str(), "L", "the local term's pseudocount (default 1)"},
    {StatisticsOption, 0, "residue-stats", nullptr,
     "also write residue-stats.txt beside the -o file: how the\n"
     "residues and totals of the structures score, each with the\n"
     "potential derived without it (for z-scores)"},
    {CompileOption, 0, "compile", nullptr,
     "count nothing: write the compiled table of the potential in\n"
     "each DIR (compiled-potential.bin), which start-ups read in place\n"
     "of the text while the potential's files are those it was made\n"
     "from"},
    aliases_row(),
    max_file_size_row(),
    threads_row(),
    help_row(),
    version_row("show the version and exit"),
};

// Everything run_count needs, filled by parse_options. With `compile` set, `structures` holds the
// potential directories to compile instead of structure files.
struct CountOptions {
  SharedSettings shared;
  PotentialForm form;
  bool statistics = false;
  bool compile = false;
  std::string kinds_path;
  // True whenever -k was not given. It decides how run_count reports a map that cannot be opened:
  // as the PotentialError itself, or as a plain message naming the -k path.
  bool kinds_found_through_datadir = false;
  std::vector<std::string> structures;
};

// Returns nullopt when --help or --version has been answered.
std::optional<CountOptions> parse_options(int argc, char** argv) {
  CountOptions options;
  // The lambda sees only this tool's own ids; the shared options go straight into options.shared.
  // A value that set_form_value refuses comes back as a non-empty message, which is thrown as a
  // UsageError and so ends with the hint to try --help.
  const CommandLine line = parse_command_line(argc, argv, Rows, options.shared, [&](int id, const char* value) {
    switch (id) {
      case KindsOption: options.kinds_path = value; break;
      case SeparationOption:
      case DistanceOption:
      case PseudocountOption: {
        const char* key = id == SeparationOption ? "min-separation" : id == DistanceOption ? "max-distance" : "pseudocount";
        if (const std::string problem = set_form_value(options.form, key, value); !problem.empty())
          throw UsageError(problem);
        break;
      }
      case StatisticsOption: options.statistics = true; break;
      case CompileOption: options.compile = true; break;
      default:
        // The id is turned back into an index of TermFormKeys: 1109 gives 3, the pseudocount of
        // the second term. The upper bound keeps an id beyond the keys from reading past the
        // vector.
        if (id >= FirstTermOption && id < FirstTermOption + static_cast<int>(TermFormKeys.size()))
          if (const std::string problem = set_form_value(options.form, TermFormKeys[static_cast<std::size_t>(id - FirstTermOption)], value);
              !problem.empty())
            throw UsageError(problem);
    }
  });
  // This has to come before the checks below: --help and --version end the parsing where they are
  // met, so the options may be incomplete and must not be judged. It also throws when there is
  // neither an operand nor a list.
  if (answered(line, options.shared, "pairscore-count", Intro, Rows, Outro, 21, false)) return std::nullopt;
  options.structures = line.operands;
  // Has to be noted before the next line fills in the default path, after which a given map and a
  // default one look alike.
  options.kinds_found_through_datadir = options.kinds_path.empty();
  if (options.kinds_path.empty()) options.kinds_path = PotentialDirectory::by_default().kind_map();
  // Without -o the counts go to standard output and have no folder, so path_beside would put
  // form.txt into the current one.
  if (!options.form.classic() && options.shared.output_path.empty())
    throw UsageError("a potential of another form than the classic one needs -o: its form.txt goes beside the counts");
  if (options.statistics && options.shared.output_path.empty())
    throw UsageError("--residue-stats needs -o: residue-stats.txt goes beside the counts");
  return options;
}

// Where a file of the potential goes: beside the counts at `counts_path`.
std::string path_beside(const std::string& counts_path, std::string_view name) {
  // The folder keeps its final slash, so "out/kivex.1" and "form.txt" give "out/form.txt". A bare
  // counts name gives a bare result, in the current folder.
  return directory_of(counts_path) + std::string(name);
}

// The files a run writes, created before any structure is read so that a
// run that cannot write its result stops before the long part; each is
// committed once it is whole.
struct CountOutputs {
  // Opens the counts first, then one file for each further part the options ask for. If a later
  // one cannot be created, the OutputError destroys the members already made, and their
  // destructors remove the temporary files.
  explicit CountOutputs(const CountOptions& options) : counts(options.shared.output_path) {
    const std::string& out = options.shared.output_path;
    // The paths are kept for refuse_outputs_over_inputs. The first is empty when the counts go to
    // standard output, and that check skips empty paths.
    paths = {out};
    if (!options.form.classic()) paths.push_back(path_beside(out, FormFileName)), form.emplace(paths.back());
    if (options.statistics) paths.push_back(path_beside(out, StatisticsFileName)), statistics.emplace(paths.back());
    for (int t = 0; t < TermCount; ++t)
      if (options.form.has(static_cast<Term>(t))) {
        paths.push_back(path_beside(out, TermFileNames[static_cast<std::size_t>(t)]));
        terms[static_cast<std::size_t>(t)].emplace(paths.back());
      }
  }
  OutputFile counts;
  std::optional<OutputFile> form, statistics;
  std::array<std::optional<OutputFile>, TermCount> terms;
  std::vector<std::string> paths;
};

// What counting the structures found.
struct SetCounts {
  PairCounter pairs;
  TermCounter terms;
  // Also the work list of residue_statistics_of, which reads exactly these files a second time.
  std::vector<std::string> counted;  // the structures read, in input order
  bool unreadable = false;
};

// The counts of the structures, read `threads` at a time; the counts are
// whole numbers, so the threads' parts add up to what one thread finds.
SetCounts count_structures(const std::vector<std::string>& structures, const KindMapTable& kinds,
                           const CountOptions& options, const ReadOptions& read_options, bool show_progress) {
  // What one worker keeps from file to file. Each has counters of its own, so adding a structure
  // touches nothing another worker uses; the parts are merged at the end.
  struct CountWorker {
    InputFiles inputs;
    Structure structure;
    PairCounter pairs;
    TermCounter terms;
  };
  struct FileCounted {
    std::string warnings;
    bool read = false;
  };
  std::deque<CountWorker> counters;
  for (std::size_t w = 0; w < workers_for(options.shared.threads, structures.size()); ++w)
    counters.push_back({InputFiles(show_progress), Structure{}, PairCounter(kinds, options.form.min_separation), TermCounter{}});
  std::vector<std::string> counted;
  bool unreadable = false;
  // The first function reads and counts on a worker's own state; the second reports. The second
  // changes `counted` and `unreadable` without a lock, so it depends on being called for one file
  // at a time and in input order.
  run_in_order(
      structures.size(), counters,
      [&](CountWorker& worker, std::size_t k) {
        // Warnings travel with the file's result and are printed by the second function, so that
        // those of files read at once do not mix. The capture ends with this call, which is why
        // warn_to is called anew for each file.
        CapturedText warnings;
        worker.inputs.warn_to(warnings.stream());
        FileCounted file;
        file.read = worker.inputs.read(structures[k], worker.structure, read_options);
        // A file that could not be read adds nothing to either counter, so the counts hold just
        // the structures listed in `counted`.
        if (file.read) {
          worker.pairs.add(worker.structure);
          if (options.form.has_terms()) worker.terms.add(worker.structure);
        }
        file.warnings = warnings.take();
        return file;
      },
      [&](std::size_t k, FileCounted&& file) {
        if (show_progress) std::fprintf(stderr, "\rpairscore-count: %zu/%zu files", k + 1, structures.size());
        put_text(stderr, file.warnings);
        if (file.read) counted.push_back(structures[k]);
        else unreadable = true;
      });
  if (show_progress && !structures.empty()) std::fputc('\n', stderr);
  // Nothing has been committed yet, so the outputs' destructors remove their temporary files and
  // earlier results stay. It also guards counters.front() below when a list turns out to be empty
  // and there was no file to count.
  if (counted.empty()) throw std::runtime_error("no structure could be read; no pair counts written");
  // The first worker's counters gather the others, hence the start at 1; with one worker there is
  // nothing to merge.
  for (std::size_t w = 1; w < counters.size(); ++w) {
    counters.front().pairs.merge(counters[w].pairs);
    counters.front().terms.merge(counters[w].terms);
  }
  return {std::move(counters.front().pairs), std::move(counters.front().terms), std::move(counted), unreadable};
}

// The residue statistics: each structure counted read again and scored by
// the potential derived without it, `threads` at a time (summed sorted, so
// that the split does not matter). A structure that cannot be read again
// gets a warning and sets `unreadable`; statistics that cannot be used stop
// the run before anything is written.
ResidueStatistics residue_statistics_of(const SetCounts& set, const KindMapTable& kinds, const CountOptions& options,
                                        const ReadOptions& read_options, bool show_progress,
                                        const std::string& counts_text,
                                        const std::array<std::optional<std::string>, TermCount>& term_texts,
                                        bool& unreadable) {
  // One worker of the second pass. Its builder is given the counts of the whole set, not of one
  // worker's share, since the potential without a structure is derived from the whole.
  struct StatisticsWorker {
    StatisticsWorker(const KindMapTable& kinds, const PotentialForm& form, const PairCounter& all,
                     const TermCounts& all_terms)
        : builder(kinds, form, all, all_terms) {}
    StructureReader reader;
    Structure structure;
    StatisticsBuilder builder;
  };
  const std::vector<std::string>& counted = set.counted;
  // A deque builds each worker in place and does not move it when it grows, so StatisticsWorker
  // need not be movable.
  std::deque<StatisticsWorker> builders;
  for (std::size_t w = 0; w < workers_for(options.shared.threads, counted.size()); ++w)
    builders.emplace_back(kinds, options.form, set.pairs, set.terms.counts());
  run_in_order(
      counted.size(), builders,
      [&](StatisticsWorker& worker, std::size_t k) {
        // The lambda's result is the warning to print, and an empty string means the structure was
        // added. The std::string() is spelled out so that both returns have the same type.
        const ReadResult read = worker.reader.read_file(counted[k], worker.structure, read_options);
        if (read.ok()) {
          worker.builder.add(worker.structure);
          return std::string();
        }
        // A pipe, or a file changed or gone since it was counted.
        return "pairscore-count: warning: the residue statistics leave out a file counted but not read again: " +
               read_warning(read, counted[k]) + "\n";
      },
      [&](std::size_t k, std::string&& warning) {
        if (show_progress) std::fprintf(stderr, "\rpairscore-count: statistics %zu/%zu files", k + 1, counted.size());
        if (warning.empty()) return;
        // Ends the progress line, which was begun with a carriage return, so that the warning gets
        // a line of its own.
        if (show_progress) std::fputc('\n', stderr);
        std::fputs(warning.c_str(), stderr);
        // This changes only the exit status: the structure stays in the pair and term counts,
        // which were complete before this pass began.
        unreadable = true;
      });
  if (show_progress) std::fputc('\n', stderr);
  StatisticsBuilder& builder = builders.front().builder;
  for (std::size_t w = 1; w < builders.size(); ++w) builder.merge(builders[w].builder);
  std::string note;
  ResidueStatistics statistics = builder.finish(file_name_of(options.shared.output_path), counts_text, &note);
  // The stamps are made from the very strings that run_count writes afterwards, one for each term
  // in use, in term order.
  for (int t = 0; t < TermCount; ++t)
    if (term_texts[static_cast<std::size_t>(t)])
      statistics.term_files.push_back(
          stamp_of(TermFileNames[static_cast<std::size_t>(t)], *term_texts[static_cast<std::size_t>(t)]));
  // Checked before run_count commits its first file, so a throw here leaves all earlier files as
  // they were.
  if (const std::string problem = statistics_problem(statistics); !problem.empty())
    throw std::runtime_error("cannot make residue statistics of these " + std::to_string(statistics.structures) +
                             " structures: " + problem + "; nothing written");
  if (!note.empty()) std::fprintf(stderr, "pairscore-count: warning: %s\n", note.c_str());
  return statistics;
}

void write_and_commit(OutputFile& file, std::string_view text) {
  // The result of fwrite needs no check here: the stream's sink keeps the first write error, and
  // commit() throws it as an OutputError after closing.
  std::fwrite(text.data(), 1, text.size(), file.stream());
  file.commit();
}

// The compiled table of the potential in `directory`.
void compile(const PotentialDirectory& directory, const Log& log) {
  try {
    Potential::compile(directory, log);
  } catch (const PotentialError& error) {
    // Named as it is: the directory was given, not looked for through DATADIR.
    if (error.problem != PotentialError::Problem::CannotOpen) throw;
    // Thrown from inside a handler, this is not caught by the one below, so it ends the tool with
    // ExitStartupStop.
    throw std::runtime_error("cannot compile " + directory.name() + ": cannot open " + error.path);
  } catch (const std::runtime_error& error) {
    // Other runtime errors become OutputError, which run_tool answers with ExitOutputFailed
    // instead of ExitStartupStop.
    throw OutputError(error.what());
  }
}

int run_compile(const CountOptions& options) {
  // The first directory that fails ends the loop by its exception; tables made before it stay.
  for (const std::string& directory : options.structures) compile(PotentialDirectory(directory), Log{});
  return ExitOk;
}

int run_count(const CountOptions& options) {
  // Comes first because compiling needs neither the atom-kind map nor any of the outputs created
  // below.
  if (options.compile) return run_compile(options);
  KindMapTable kinds;
  try {
    kinds = read_kind_map(options.kinds_path, Log{});
  } catch (const PotentialError& error) {
    // A map named by -k is not looked for through DATADIR: no hint of it.
    if (error.problem != PotentialError::Problem::CannotOpen || options.kinds_found_through_datadir) throw;
    throw std::runtime_error("cannot read the atom-kind map " + options.kinds_path);
  }

  // A classic potential beside a form file of another form would be scored
  // in that form: refused, rather than the form file removed.
  const std::string form_path =
      options.shared.output_path.empty() ? std::string() : path_beside(options.shared.output_path, FormFileName);
  // Only a classic run needs this check: for another form, CountOutputs opens form.txt itself and
  // replaces it. With no -o the path is empty and there is no folder to look in.
  if (options.form.classic() && !form_path.empty() && !read_form_file(form_path).classic())
    throw UsageError(form_path + " states another form; remove it, or give its --min-separation, --max-distance "
                     "and --pseudocount");

  CountOutputs outputs(options);
  // Read after the outputs are created: a list on a pipe is not read in vain.
  std::vector<std::string> structures = options.structures;
  for (const std::string& list : options.shared.list_paths) read_list(list, structures);
  // The lists and the atom-kind map count as inputs too, so that -o cannot replace them. An entry
  // that names no file, such as "-" for standard input, is passed over by the check.
  std::vector<std::string> read = with_lists(structures, options.shared.list_paths);
  read.push_back(options.kinds_path);
  // Regular files are still untouched although the outputs are open, since they are written under
  // temporary names until commit(). A UsageError here removes those.
  refuse_outputs_over_inputs(outputs.paths, read);

  const bool show_progress = isatty(STDERR_FILENO);
  const ReadOptions read_options = read_options_of(options.shared);
  SetCounts set = count_structures(structures, kinds, options, read_options, show_progress);
  if (int pairs = set.pairs.pairs_without_reference(true))
    std::fprintf(stderr,
                 "pairscore-count: warning: %d kind pairs have counts but none at the reference distance; "
                 "pairscore scores them -inf\n",
                 pairs);

  // All texts are made in memory before the first commit, so a failure while counting or making
  // the statistics replaces none of the earlier files.
  const std::string text = set.pairs.file_text();
  std::array<std::optional<std::string>, TermCount> term_texts;
  for (int t = 0; t < TermCount; ++t)
    if (options.form.has(static_cast<Term>(t)))
      term_texts[static_cast<std::size_t>(t)] = term_counts_text(static_cast<Term>(t), set.terms.counts().of(static_cast<Term>(t)));
  // Collects failures from both passes: files never read, and files counted but not read again for
  // the statistics.
  bool unreadable = set.unreadable;
  std::optional<std::string> statistics_text;
  if (outputs.statistics)
    statistics_text = statistics_file_text(
        residue_statistics_of(set, kinds, options, read_options, show_progress, text, term_texts, unreadable));

  write_and_commit(outputs.counts, text);
  for (int t = 0; t < TermCount; ++t)
    if (std::optional<OutputFile>& file = outputs.terms[static_cast<std::size_t>(t)])
      write_and_commit(*file, *term_texts[static_cast<std::size_t>(t)]);
  if (outputs.form) write_and_commit(*outputs.form, form_file_text(options.form));
  if (outputs.statistics) write_and_commit(*outputs.statistics, *statistics_text);
  // A whole potential directory gets its compiled table.
  const PotentialDirectory written = PotentialDirectory::holding(options.shared.output_path);
  // Comes after the commits because compile() is given only the directory, so the new files must
  // already be there under their final names. Opening the atom-kind map tests that the folder
  // holds one; counts written under another name, or to standard output, get no table.
  if (file_name_of(options.shared.output_path) == PairCountsFileName && std::ifstream(written.kind_map()))
    compile(written, Log{});
  // Skipped files do not stop the run: the results are written and the status alone tells that
  // some input is missing from them.
  return unreadable ? ExitUnreadableInput : ExitOk;
}

}  // namespace
}  // namespace pairscore

int main(int argc, char** argv) {
  using namespace pairscore;
  // Exceptions from parsing and counting end in run_tool, which prints the message and picks the
  // exit status by the exception's type.
  return run_tool("pairscore-count", argc, argv, parse_options, run_count);
}
