// pairscore-residues: the pair energy of each residue, as a table.
#include <getopt.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/output_file.h"
#include "driver/run_pairscore.h"
#include "driver/settings.h"
#include "driver/tool_support.h"
#include "potential/startup_stop.h"
#include "residues/residue_energies.h"

namespace pairscore {
namespace {

const char* const Usage =
    "Usage: pairscore-residues [options] FILE...\n"
    "Prints, for each structure, the pair energy of each residue as a table of\n"
    "tab-separated columns: file, chain, residue number, insertion code, residue\n"
    "name, energy. Each pair's energy goes half to each of its two residues, so a\n"
    "structure's residue energies add up to the total that pairscore prints.\n"
    "\n"
    "  -o, --output FILE  write the table to FILE (default: standard output)\n"
    "      --nosym        keep the two orders of a kind pair apart (as pairscore -nosym)\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "The data files amino.dat and kivex.1 are read from $DATADIR, else from the\n"
    "current directory. Structures: PDB text or mmCIF, plain or gzipped.\n"
    "Exit status: 0 success, 1 bad options, data files or output, 2 some\n"
    "structure files could not be read (they are skipped with a warning).\n";

struct ResidueOptions {
  std::string output_path;
  std::vector<std::string> structures;
};

// Returns nothing when the help or version text has been printed and no run is to follow. Options
// take effect in the order given.
std::optional<ResidueOptions> parse_options(int argc, char** argv) {
  // Numbers from 1000 up lie above the character codes, so an option with only a long name cannot
  // be mistaken for 'o' or 'h' in the switch.
  enum { VersionOption = 1000, NosymOption };
  const option long_options[] = {{"output", required_argument, nullptr, 'o'},
                                 {"nosym", no_argument, nullptr, NosymOption},
                                 {"help", no_argument, nullptr, 'h'},
                                 {"version", no_argument, nullptr, VersionOption},
                                 {nullptr, 0, nullptr, 0}};
  ResidueOptions options;
  opterr = 0;
  int c;
  // The leading colon makes getopt_long return ':' for a missing argument and '?' for an unknown
  // option. Both reach the default case, and with opterr at 0 getopt_long prints no message of its
  // own.
  while ((c = getopt_long(argc, argv, ":o:h", long_options, nullptr)) != -1) {
    switch (c) {
      case 'o': options.output_path = optarg; break;
      // Goes straight into the shared setting, not into the options returned.
      case NosymOption: Symmetrize = false; break;
      case 'h': std::fputs(Usage, stdout); return std::nullopt;
      case VersionOption: std::printf("pairscore-residues %s\n", PAIRSCORE_VERSION); return std::nullopt;
      default: throw_bad_option(c, argc, argv);
    }
  }
  for (int k = optind; k < argc; ++k) options.structures.emplace_back(argv[k]);
  return options;
}

// Writes the header, then the rows of each readable structure in command-line order. The structure
// read last is held in the global Structure, so a file's rows must be written before the next file
// is read.
int run_residues(const ResidueOptions& options) {
  init_potential();
  OutputFile output(options.output_path);
  std::FILE* out = output.stream();
  std::fputs("file\tchain\tresidue\tinsertion\tname\tenergy\n", out);
  bool unreadable = false;
  for (const std::string& name : options.structures) {
    // An unreadable file gives no rows but does not end the run: if the second of three fails, the
    // first and third are still written and the status is ExitUnreadableInput.
    if (!read_structure(name)) {
      unreadable = true;
      continue;
    }
    const std::vector<double> energies = residue_energies(Structure, KindMap, PairPotential);
    for (int r = 0; r < Structure.nresidues; ++r)
      std::fprintf(out, "%s\t%s\t%s\t%s\t%s\t%f\n", name.c_str(), Structure.residue_chain[r].c_str(),
                   Structure.residue_number[r].c_str(), Structure.residue_insertion[r].c_str(),
                   Structure.residue_name[r].c_str(), energies[r]);
  }
  // Reached only after the last row; an exception on the way leaves the output uncommitted.
  output.commit();
  return unreadable ? ExitUnreadableInput : ExitOk;
}

}  // namespace
}  // namespace pairscore

int main(int argc, char** argv) {
  using namespace pairscore;
  return run_tool("pairscore-residues", argc, argv, parse_options, run_residues);
}
