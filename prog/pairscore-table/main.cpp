// pairscore-table: one tab-separated row per structure, with what was scored.
#include <getopt.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/input_files.h"
#include "common/output_file.h"
#include "common/tool_support.h"
#include "pairscore/chemistry/residue_table.h"
#include "pairscore/potential/potential.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/structure/structure.h"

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
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "Columns: file, status (ok, unreadable, no-atoms), total, models, residues,\n"
    "residues_scored, atoms, atoms_missing, alternates_skipped, not_scored,\n"
    "energy_per_residue, form (see pairscore-table(1)).\n"
    "The data files amino.dat and kivex.1 are read from $DATADIR, else from the\n"
    "current directory. Structures: PDB text or mmCIF, plain or gzipped.\n"
    "Exit status: 0 success, 1 bad options, data files or output, 2 some\n"
    "structure files could not be read or held no residue (they get a row).\n";

const char* const Header =
    "file\tstatus\ttotal\tmodels\tresidues\tresidues_scored\tatoms\tatoms_missing\talternates_skipped\tnot_scored\t"
    "energy_per_residue\tform\n";

struct TableOptions {
  std::string output_path;
  std::vector<std::string> list_paths;
  std::vector<std::string> structures;
  bool pooled = true;
};

std::optional<TableOptions> parse_options(int argc, char** argv) {
  enum { VersionOption = 1000, NosymOption };
  const option long_options[] = {{"output", required_argument, nullptr, 'o'},
                                 {"list", required_argument, nullptr, 'l'},
                                 {"nosym", no_argument, nullptr, NosymOption},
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
      case 'h': std::fputs(Usage, stdout); return std::nullopt;
      case VersionOption: print_version("pairscore-table"); return std::nullopt;
      default: throw_bad_option(c, argc, argv);
    }
  }
  for (int k = optind; k < argc; ++k) options.structures.emplace_back(argv[k]);
  return options;
}

// A field as TSV readers (pandas, R, Python's csv) take it: quoted, with
// inner quotes doubled, when it holds a tab, a line break or a quote.
std::string field(const std::string& text) {
  if (text.find_first_of("\t\n\r\"") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// Shortest text that reads back to the same double.
std::string exact(double value) {
  char text[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value || std::isnan(value)) break;
  }
  return text;
}

// What a structure's total is made of.
struct Contents {
  int residues_scored = 0;
  int atoms_missing = 0;
  NameCounts not_scored;
};

Contents contents_of(const Structure& structure) {
  Contents contents;
  std::vector<std::vector<bool>> present(static_cast<std::size_t>(structure.nresidues));
  for (int a = 0; a < structure.natoms; ++a) {
    std::vector<bool>& types = present[static_cast<std::size_t>(structure.atom_residue[a])];
    if (types.empty()) types.resize(AtomTypeCount);
    types[static_cast<std::size_t>(structure.atom_type[a])] = true;
  }
  for (int r = 0; r < structure.nresidues; ++r) {
    const std::vector<bool>& types = present[static_cast<std::size_t>(r)];
    if (!types.empty()) ++contents.residues_scored;
    const int index = find_residue(structure.residue_name[r]);
    if (index < 0) {
      count_name(contents.not_scored, structure.residue_name[r]);
      continue;
    }
    for (const ResidueAtom& atom : ResidueTable[static_cast<std::size_t>(index)])
      if (types.empty() || !types[static_cast<std::size_t>(atom.type)]) ++contents.atoms_missing;
  }
  for (const auto& [name, n] : structure.hetero_residues) count_name(contents.not_scored, name, n);
  return contents;
}

std::string names_with_counts(const NameCounts& counts) {
  if (counts.empty()) return "-";
  std::string text;
  for (const auto& [name, n] : counts) text += (text.empty() ? "" : ",") + name + ":" + std::to_string(n);
  return text;
}

void write_row(std::FILE* out, const std::vector<std::string>& fields) {
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const std::string text = field(fields[k]);
    std::fputs(text.c_str(), out);
    std::fputc(k + 1 < fields.size() ? '\t' : '\n', out);
  }
}

int run_table(const TableOptions& options) {
  std::vector<std::string> structures = options.structures;
  for (const std::string& list : options.list_paths) read_list(list, structures);
  const Potential potential = load_default_potential(options.pooled, Log{});
  const std::string form = form_summary(potential.form());
  OutputFile output(options.output_path);
  std::FILE* out = output.stream();
  std::fputs(Header, out);
  InputFiles inputs;
  Scorer scorer;
  Structure structure;
  for (const std::string& name : structures) {
    const bool scorable = inputs.read(name, structure, {.count_models = true});
    if (!scorable && inputs.last_problem() != ReadProblem::NoResidue) {
      write_row(out, {name, "unreadable", "", "", "", "", "", "", "", "", "", form});
      continue;
    }
    const Contents contents = contents_of(structure);
    const std::string models = std::to_string(structure.file_models);
    const std::string not_scored = names_with_counts(contents.not_scored);
    if (!scorable) {
      write_row(out, {name, "no-atoms", "", models, "0", "0", "0", "0", std::to_string(structure.alternates_skipped),
                      not_scored, "", form});
      continue;
    }
    const double total = scorer.score(structure, potential);
    write_row(out, {name, "ok", exact(total), models, std::to_string(structure.nresidues),
                    std::to_string(contents.residues_scored), std::to_string(structure.natoms),
                    std::to_string(contents.atoms_missing), std::to_string(structure.alternates_skipped), not_scored,
                    contents.residues_scored > 0 ? exact(total / contents.residues_scored) : "", form});
  }
  output.commit();
  return inputs.exit_status();
}

}  // namespace
}  // namespace pairscore

int main(int argc, char** argv) {
  using namespace pairscore;
  return run_tool("pairscore-table", argc, argv, parse_options, run_table);
}
