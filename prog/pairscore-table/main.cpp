// pairscore-table: one tab-separated row per structure, with what was scored.
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "common/file_worker.h"
#include "common/in_order.h"
#include "common/input_files.h"
#include "common/options.h"
#include "common/output_file.h"
#include "common/tool_support.h"
#include "common/tsv.h"
#include "pairscore/io/number_text.h"
#include "pairscore/potential/potential.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/scoring/table_row.h"

namespace pairscore {
namespace {

// Scores structure files with a pool of workers and writes the results as one table in input
// order. The entry point hands parse_options and run_table to run_tool, and the parsed
// TableOptions is what passes from the first to the second. run_table prepares everything the rows
// have in common, then each file is turned into a FileRows held in memory, and a single callback
// writes these out. The output is committed only after the last file has been written.
const char* const Intro =
    "Usage: pairscore-table [options] FILE...\n"
    "Writes one tab-separated row per structure, with a header, in input order: the\n"
    "total that pairscore prints and what went into it.\n";

// The columns, as the table has them, with a word on some of them, in lines
// of at most 80 characters.
std::string columns_help() {
  std::string text = "Columns:";
  for (std::size_t k = 0; k < TableColumns.size(); ++k) {
    const std::string_view column = TableColumns[k];
    // The notes are tied to the column's exact name, so a column renamed in TableColumns silently
    // loses its note here.
    std::string item = std::string(column);
    if (column == "status") item += " (ok, unreadable, no-atoms)";
    if (column == "local") item += " (the total's parts; see pairscore-table(1))";
    if (column == "potential") item += " (the pair-count file and its CRC-32: totals compare when form and potential are the same)";
    item += k + 1 < TableColumns.size() ? "," : ".";
    text += " " + item;
  }
  return wrapped_words(text, 80) + "\n";
}

// Built during static initialisation, since the column list is put together by a call; it lives as
// long as the program, so the c_str() handed to answered() stays valid.
const std::string Outro = columns_help() +
    "The data files amino.dat, kivex.1 and form.txt are read from $DATADIR, else\n"
    "from the current directory. Structures: PDB text or mmCIF, plain or gzipped.\n"
    "Exit status: 0 success, 1 bad options or data files, 2 some structure files\n"
    "could not be read or held no residue (they get a row), 3 the table could not\n"
    "be written.\n";

const std::vector<OptionRow> Rows = {
    output_row("the table"),
    list_row(),
    nosym_row(),
    models_row("first (the default) or all: a row for every model of a file"),
    aliases_row(),
    max_file_size_row(),
    threads_row(),
    help_row(),
    version_row(),
};

// A row's cells as the TSV writes them.
std::vector<std::string> cell_texts(const std::array<TableCell, TableColumns.size()>& cells) {
  std::vector<std::string> texts;
  // The kind decides which field of the cell is read: a Count is printed as an integer, a Number
  // by shortest_text, and every other kind as its text.
  for (const TableCell& cell : cells)
    texts.push_back(cell.kind == TableCell::Count    ? std::to_string(cell.count)
                    : cell.kind == TableCell::Number ? shortest_text(cell.number)
                                                     : cell.text);
  return texts;
}

struct TableOptions {
  SharedSettings shared;
  std::vector<std::string> structures;
};

std::optional<TableOptions> parse_options(int argc, char** argv) {
  TableOptions options;
  // The callback does nothing, so options reach the run only through the shared settings; one
  // particular to this tool would need handling there.
  const CommandLine line = parse_command_line(argc, argv, Rows, options.shared, [](int, const char*) {});
  if (answered(line, options.shared, "pairscore-table", Intro, Rows, Outro.c_str())) return std::nullopt;
  options.structures = line.operands;
  return options;
}

// The rows and warnings of one structure file.
struct FileRows {
  std::string rows, warnings;
  // Kept apart from the rows because a file that fails still gets its row; it only changes the
  // exit status.
  bool failed = false;
};

int run_table(const TableOptions& options) {
  const SharedSettings& shared = options.shared;
  const Potential potential = load_default_potential_with_statistics(shared.pooled, Log{});
  // Created before a list is read: a list on a pipe is not read in vain.
  OutputFile output(shared.output_path);
  // A copy, because the options are const and the names from the lists are added to it.
  std::vector<std::string> structures = options.structures;
  for (const std::string& list : shared.list_paths) read_list(list, structures);
  // Checked once the lists are read, so that the files they name count as inputs too, and before
  // the header is written.
  refuse_outputs_over_inputs({shared.output_path}, with_potential(with_lists(structures, shared.list_paths)));
  const std::string form = form_summary(potential.form());
  const std::string counts = pair_counts_of(potential);
  std::FILE* out = output.stream();
  write_tsv_row(out, std::vector<std::string>(TableColumns.begin(), TableColumns.end()));
  ReadOptions file_options = read_options_of(shared);
  file_options.count_models = true;

  auto table_file = [&](FileWorker& worker, std::size_t k) {
    const std::string& name = structures[k];
    CapturedText rows, warnings;
    worker.inputs.warn_to(warnings.stream());
    // A row for each model read, and for a file that cannot be read.
    bool any_row = false;
    // Copied for each file because the callback set next refers to this call's own rows, flag and
    // worker; in the shared file_options, concurrent files would overwrite each other's.
    ReadOptions read_options = file_options;
    read_options.each_model = [&](Structure& model) {
      const ReadProblem problem = problem_of(model);
      // Among other models, one with nothing to score is reported in its row and with a warning.
      if (problem != ReadProblem::None && shared.all_models)
        worker.inputs.warn_model("pairscore-table", problem, model.model_number, name);
      const TableRow row = table_row(model, problem, read_options, worker.scorer, potential);
      write_tsv_row(rows.stream(), cell_texts(table_cells(name, row, form, counts)));
      any_row = true;
    };
    worker.inputs.read(name, worker.structure, read_options);
    if (!any_row) {
      TableRow unread;
      unread.problem = worker.inputs.last_result().problem;
      // With no row written, a problem of None would pass the file off as scored, so None and the
      // nothing-to-score problems both become ReadError.
      if (unread.problem == ReadProblem::None || nothing_to_score(unread.problem)) unread.problem = ReadProblem::ReadError;
      write_tsv_row(rows.stream(), cell_texts(table_cells(name, unread, form, counts)));
    }
    return FileRows{rows.take(), warnings.take(), worker.inputs.take_failure()};
  };
  bool failed = false;
  std::deque<FileWorker> workers(workers_for(shared.threads, structures.size()));
  // The callback puts out a file's warnings before its rows.
  run_in_order(structures.size(), workers, table_file, [&](std::size_t, FileRows&& file) {
    put_text(stderr, file.warnings);
    put_text(out, file.rows);
    failed |= file.failed;
  });
  // Reached even when some files failed: the table is kept whole and the exit status reports them.
  output.commit();
  return failed ? ExitUnreadableInput : ExitOk;
}

}  // namespace
}  // namespace pairscore

int main(int argc, char** argv) {
  using namespace pairscore;
  return run_tool("pairscore-table", argc, argv, parse_options, run_table);
}
