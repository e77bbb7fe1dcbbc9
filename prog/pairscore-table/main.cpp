// pairscore-table: one tab-separated row per structure, with what was scored.
#include <getopt.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/input_files.h"
#include "common/output_file.h"
#include "common/tool_support.h"
#include "common/tsv.h"
#include "pairscore/io/number_text.h"
#include "pairscore/potential/potential.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/scoring/table_row.h"

namespace pairscore {
namespace {

const char* const Usage =
    "Usage: pairscore-table [options] FILE...\n"
    "Writes one tab-separated row per structure, with a header, in input order: the\n"
    "total that pairscore prints and what went into it.\n"
    "\n"
    "  -o, --output FILE  write the table to FILE (default: standard output)\n"
    "  -l, --list FILE    also read structure paths from FILE, one per line ('-': stdin)\n"
    "      --nosym        keep the two orders of a kind pair apart (as pairscore -nosym)\n"
    "      --models WHICH first (the default) or all: a row for every model of a file\n"
    "      --aliases      read MSE as MET, HID/HIE/HIP/HSP as HIS, CYX/CYM as CYS, ASH\n"
    "                     as ASP, GLH as GLU, LYN as LYS and ILE CD as CD1\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and the form of the potential, and exit\n"
    "\n"
    "Columns: file, status (ok, unreadable, no-atoms), total, models, residues,\n"
    "residues_scored, atoms, atoms_missing, alternates_skipped, not_scored,\n"
    "energy_per_residue, zscore, form, residues_aliased, model (see pairscore-table(1)).\n"
    "The data files amino.dat, kivex.1 and form.txt are read from $DATADIR, else\n"
    "from the current directory. Structures: PDB text or mmCIF, plain or gzipped.\n"
    "Exit status: 0 success, 1 bad options or data files, 2 some structure files\n"
    "could not be read or held no residue (they get a row), 3 the table could not\n"
    "be written.\n";

const char* const Header =
    "file\tstatus\ttotal\tmodels\tresidues\tresidues_scored\tatoms\tatoms_missing\talternates_skipped\tnot_scored\t"
    "energy_per_residue\tzscore\tform\tresidues_aliased\tmodel\n";

struct TableOptions {
  std::string output_path;
  std::vector<std::string> list_paths;
  std::vector<std::string> structures;
  bool pooled = true;
  bool aliases = false;
  bool all_models = false;
};

std::optional<TableOptions> parse_options(int argc, char** argv) {
  enum { VersionOption = 1000, NosymOption, AliasesOption, ModelsOption };
  const option long_options[] = {{"output", required_argument, nullptr, 'o'},
                                 {"list", required_argument, nullptr, 'l'},
                                 {"nosym", no_argument, nullptr, NosymOption},
                                 {"aliases", no_argument, nullptr, AliasesOption},
                                 {"models", required_argument, nullptr, ModelsOption},
                                 {"help", no_argument, nullptr, 'h'},
                                 {"version", no_argument, nullptr, VersionOption},
                                 {nullptr, 0, nullptr, 0}};
  TableOptions options;
  opterr = 0;
  int c;
  while ((c = getopt_long(argc, argv, ":o:l:h", long_options, nullptr)) != -1) {
    switch (c) {
      case 'o': options.output_path = optarg; break;
      case 'l': options.list_paths.emplace_back(optarg); break;
      case NosymOption: options.pooled = false; break;
      case AliasesOption: options.aliases = true; break;
      case ModelsOption: options.all_models = parse_models(optarg); break;
      case 'h': std::fputs(Usage, stdout); return std::nullopt;
      case VersionOption: print_version("pairscore-table"); return std::nullopt;
      default: throw_bad_option(c, argc, argv);
    }
  }
  for (int k = optind; k < argc; ++k) options.structures.emplace_back(argv[k]);
  return options;
}

std::string count_text(int n) { return std::to_string(n); }

int run_table(const TableOptions& options) {
  const Potential potential = load_default_potential_with_statistics(options.pooled, Log{});
  // Created before a list is read: a list on a pipe is not read in vain.
  OutputFile output(options.output_path);
  std::vector<std::string> structures = options.structures;
  for (const std::string& list : options.list_paths) read_list(list, structures);
  refuse_outputs_over_inputs({options.output_path}, with_lists(structures, options.list_paths));
  const std::string form = form_summary(potential.form());
  std::FILE* out = output.stream();
  std::fputs(Header, out);
  InputFiles inputs;
  Scorer scorer;
  Structure structure;
  ReadOptions read_options{.all_models = options.all_models, .count_models = true, .aliases = options.aliases};
  bool complete = true;
  for (const std::string& name : structures) {
    // A row for each model read, and for a file that cannot be read.
    bool any_row = false;
    read_options.each_model = [&](Structure& model) {
      const ReadProblem problem = problem_of(model);
      // Among other models, one with nothing to score is reported in its row and with a warning.
      if (problem != ReadProblem::None && options.all_models) {
        std::fputs(model_warning_line("pairscore-table", problem, model.model_number, name).c_str(), stderr);
        complete = false;
      }
      const TableRow row = table_row(model, problem, read_options, scorer, potential);
      const bool scored = row.problem == ReadProblem::None;
      write_tsv_row(out, {name, row.status(), scored ? shortest_text(row.total) : "", count_text(row.models),
                          count_text(row.residues), count_text(row.residues_scored), count_text(row.atoms),
                          count_text(row.atoms_missing), count_text(row.alternates_skipped),
                          names_with_counts(row.not_scored),
                          row.energy_per_residue ? shortest_text(*row.energy_per_residue) : "",
                          row.zscore ? shortest_text(*row.zscore) : "-", form,
                          row.residues_aliased ? count_text(*row.residues_aliased) : "-", count_text(row.model)});
      any_row = true;
    };
    inputs.read(name, structure, read_options);
    if (!any_row) write_tsv_row(out, {name, "unreadable", "", "", "", "", "", "", "", "", "", "", form, "", ""});
  }
  output.commit();
  return complete ? inputs.exit_status() : ExitUnreadableInput;
}

}  // namespace
}  // namespace pairscore

int main(int argc, char** argv) {
  using namespace pairscore;
  return run_tool("pairscore-table", argc, argv, parse_options, run_table);
}
