// pairscore-residues: the pair energy of each residue, as a table.
#include <getopt.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/input_files.h"
#include "common/output_file.h"
#include "common/tool_support.h"
#include "common/tsv.h"
#include "pairscore/io/number_text.h"
#include "pairscore/potential/potential.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/scoring/zscores.h"
#include "pairscore/structure/structure.h"

namespace pairscore {
namespace {

const char* const Usage =
    "Usage: pairscore-residues [options] FILE...\n"
    "Prints, for each structure, the pair energy of each residue as a table of\n"
    "tab-separated columns: file, chain, residue number, insertion code, residue\n"
    "name, energy, zscore (against its residue type, when the potential has residue\n"
    "statistics), model. Each pair's energy goes half to each of its two residues, so a\n"
    "structure's residue energies add up to the total that pairscore prints.\n"
    "\n"
    "  -o, --output FILE  write the table to FILE (default: standard output)\n"
    "      --nosym        keep the two orders of a kind pair apart (as pairscore -nosym)\n"
    "      --models WHICH first (the default) or all: every model of a file\n"
    "      --aliases      read MSE as MET, HID/HIE/HIP/HSP as HIS, CYX/CYM as CYS, ASH\n"
    "                     as ASP, GLH as GLU, LYN as LYS and ILE CD as CD1\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "The data files amino.dat and kivex.1 are read from $DATADIR, else from the\n"
    "current directory. Structures: PDB text or mmCIF, plain or gzipped.\n"
    "Exit status: 0 success, 1 bad options, data files or output, 2 some\n"
    "structure files could not be read (they are skipped with a warning).\n";

struct ResidueOptions {
  std::string output_path;
  bool pooled = true;
  bool aliases = false;
  bool all_models = false;
  std::vector<std::string> structures;
};

std::optional<ResidueOptions> parse_options(int argc, char** argv) {
  enum { VersionOption = 1000, NosymOption, AliasesOption, ModelsOption };
  const option long_options[] = {{"output", required_argument, nullptr, 'o'},
                                 {"nosym", no_argument, nullptr, NosymOption},
                                 {"aliases", no_argument, nullptr, AliasesOption},
                                 {"models", required_argument, nullptr, ModelsOption},
                                 {"help", no_argument, nullptr, 'h'},
                                 {"version", no_argument, nullptr, VersionOption},
                                 {nullptr, 0, nullptr, 0}};
  ResidueOptions options;
  opterr = 0;
  int c;
  while ((c = getopt_long(argc, argv, ":o:h", long_options, nullptr)) != -1) {
    switch (c) {
      case 'o': options.output_path = optarg; break;
      case NosymOption: options.pooled = false; break;
      case AliasesOption: options.aliases = true; break;
      case ModelsOption: options.all_models = parse_models(optarg); break;
      case 'h': std::fputs(Usage, stdout); return std::nullopt;
      case VersionOption: print_version("pairscore-residues"); return std::nullopt;
      default: throw_bad_option(c, argc, argv);
    }
  }
  for (int k = optind; k < argc; ++k) options.structures.emplace_back(argv[k]);
  return options;
}

int run_residues(const ResidueOptions& options) {
  const Potential potential = load_default_potential_with_statistics(options.pooled, Log{});
  const ResidueStatistics* statistics = potential.statistics();
  OutputFile output(options.output_path);
  std::FILE* out = output.stream();
  std::fputs("file\tchain\tresidue\tinsertion\tname\tenergy\tzscore\tmodel\n", out);
  InputFiles inputs;
  Scorer scorer;
  Structure structure;
  bool complete = true;
  for (const std::string& name : options.structures) {
    ReadOptions read_options{.all_models = options.all_models, .aliases = options.aliases};
    read_options.each_model = [&](Structure& model) {
      if (model.nresidues == 0) {
        // Among other models, one without a residue is reported as such.
        if (options.all_models) {
          std::fprintf(stderr, "pairscore-residues: warning: model %d of %s has no ATOM records\n", model.model_number,
                       name.c_str());
          complete = false;
        }
        return;
      }
      const std::vector<double> energies = scorer.residue_energies(model, potential);
      const std::string number = std::to_string(model.model_number);
      const std::vector<std::optional<double>> zscores = residue_zscores(model, energies, statistics);
      for (int r = 0; r < model.nresidues; ++r) {
        const std::optional<double>& z = zscores[static_cast<std::size_t>(r)];
        write_tsv_row(out, {name, model.residue_chain[r], model.residue_number[r], model.residue_insertion[r],
                            model.residue_name[r], shortest_text(energies[r]), z ? shortest_text(*z) : "-", number});
      }
    };
    inputs.read(name, structure, read_options);
  }
  output.commit();
  return complete ? inputs.exit_status() : ExitUnreadableInput;
}

}  // namespace
}  // namespace pairscore

int main(int argc, char** argv) {
  using namespace pairscore;
  return run_tool("pairscore-residues", argc, argv, parse_options, run_residues);
}
