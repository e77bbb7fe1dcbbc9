// pairscore-residues: the pair energy of each residue, as a table; and the
// structures coloured by it, and its profile along the chains.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/input_files.h"
#include "common/options.h"
#include "common/output_file.h"
#include "common/paths.h"
#include "common/tool_support.h"
#include "common/tsv.h"
#include "pairscore/io/gzip.h"
#include "pairscore/io/number_text.h"
#include "pairscore/potential/potential.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/scoring/zscores.h"
#include "pairscore/structure/structure.h"
#include "pairscore/structure/structure_writer.h"
#include "profile_plot.h"

namespace pairscore {
namespace {

const char* const Intro =
    "Usage: pairscore-residues [options] FILE...\n"
    "Prints, for each structure, the pair energy of each residue as a table of\n"
    "tab-separated columns: file, chain, residue number, insertion code, residue\n"
    "name, energy, zscore (against its residue type, when the potential has residue\n"
    "statistics), model. Each pair's energy goes half to each of its two residues, so a\n"
    "structure's residue energies add up to the total that pairscore prints.\n";

const char* const Outro =
    "The data files amino.dat, kivex.1, form.txt and residue-stats.txt are read from\n"
    "$DATADIR, else from the current directory. Structures: PDB text or mmCIF, plain or\n"
    "gzipped. Exit status: 0 success, 1 bad options or data files, 2 some structure files\n"
    "could not be read (they are skipped with a warning), 3 an output could not be\n"
    "written.\n";

enum { StructureOption = FirstToolOption, PlotOption, EnergyOption };

const std::vector<OptionRow> Rows = {
    output_row("the table"),
    {StructureOption, 0, "write-structure", "OUT",
     "write the structure with each atom's B-factor set to\n"
     "its residue's z-score (0 for residues not scored): PDB text for\n"
     "PDB text, mmCIF (with ModelCIF's quality tables) for mmCIF,\n"
     "gzipped when OUT ends in .gz; for several files OUT is a folder"},
    {PlotOption, 0, "plot", "OUT.svg",
     "draw each chain's residue z-scores (for several files OUT\n"
     "is a folder)"},
    {EnergyOption, 0, "energy", nullptr,
     "the residue energies, not their z-scores, in the structure and\n"
     "the plot"},
    nosym_row(),
    models_row("first (the default) or all: every model of a file"),
    aliases_row(),
    max_file_size_row(),
    help_row(),
    version_row(),
};

struct ResidueOptions {
  SharedSettings shared;
  std::string structure_path, plot_path;
  bool energy = false;
  std::vector<std::string> structures;
};

std::optional<ResidueOptions> parse_options(int argc, char** argv) {
  ResidueOptions options;
  const CommandLine line = parse_command_line(argc, argv, Rows, options.shared, [&](int id, const char* value) {
    switch (id) {
      case StructureOption: options.structure_path = value; break;
      case PlotOption: options.plot_path = value; break;
      case EnergyOption: options.energy = true; break;
    }
  });
  if (answered(line, "pairscore-residues", Intro, Rows, Outro)) return std::nullopt;
  options.structures = line.operands;
  return options;
}

bool is_directory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Where an output of `input` goes: `out` itself for one input, else a file
// named after the input in the folder `out`.
std::string output_for(const std::string& out, const std::string& input, std::size_t inputs, const char* suffix) {
  if (inputs == 1 && !is_directory(out)) return out;
  if (!is_directory(out))
    throw UsageError("with several structures, " + out + " must be a folder for their outputs");
  return out + "/" + file_name_of(input) + suffix;
}

// The coloured structure and the plot of each input, or "" when not asked
// for. None may be an input, nor two the same file (two inputs of one name
// in different folders), so that no output takes the place of another file.
struct OutputPaths {
  std::vector<std::string> structures, plots;
};

OutputPaths plan_outputs(const ResidueOptions& options) {
  OutputPaths paths;
  std::vector<std::string> all;
  for (const std::string& input : options.structures) {
    paths.structures.push_back(options.structure_path.empty()
                                   ? ""
                                   : output_for(options.structure_path, input, options.structures.size(), ""));
    paths.plots.push_back(options.plot_path.empty()
                              ? ""
                              : output_for(options.plot_path, input, options.structures.size(), ".svg"));
    for (const std::string* path : {&paths.structures.back(), &paths.plots.back()}) {
      if (path->empty()) continue;
      if (std::find(all.begin(), all.end(), *path) != all.end())
        throw UsageError("two outputs would be " + *path + " (inputs of the same name?)");
      for (const std::string& other : options.structures)
        if (*path == other || same_file(*path, other))
          throw UsageError(*path + " is an input; the outputs go elsewhere");
      all.push_back(*path);
    }
  }
  return paths;
}

// What one structure file adds to the coloured structure and the plot.
struct Colouring {
  RecordValues values;
  std::vector<QualityValue> quality;
  std::vector<ProfilePoint> profile;  // of the first model
};

// The quality metrics of a written mmCIF, by name.
QualityMetric residue_metric(bool energy) {
  return energy ? QualityMetric{"pairscore residue energy",
                                "Pair energy of the residue: half of each atom pair it takes part in", "energy", "local"}
                : QualityMetric{"pairscore residue z-score",
                                "Z-score of the residue's pair energy against its residue type in native structures",
                                "zscore", "local"};
}
const QualityMetric TotalMetric{"pairscore total", "Total pair energy of the model", "energy", "global"};
const QualityMetric TotalZMetric{"pairscore total z-score",
                                 "Z-score of the total against native structures of its number of residues", "zscore",
                                 "global"};

void write_structure(const std::string& path, std::string_view text, const Colouring& colouring, FileFormat format,
                     const ResidueOptions& options, bool statistics) {
  const char* what = options.energy ? "the pair energy of the atom's residue (pairscore-residues --energy); "
                                      "0 for residues not scored"
                                    : "the z-score of the atom's residue energy against its residue type "
                                      "(pairscore-residues); 0 for residues not scored";
  std::string out;
  if (format == FileFormat::Mmcif) {
    std::vector<QualityMetric> metrics = {residue_metric(options.energy), TotalMetric};
    if (statistics) metrics.push_back(TotalZMetric);
    std::optional<std::string> written = mmcif_with_quality(text, colouring.values, metrics, colouring.quality, what);
    if (!written) throw std::runtime_error("cannot write " + path + ": its input is not valid CIF");
    out = std::move(*written);
  } else {
    out = pdb_with_b_factors(text, colouring.values, what);
  }
  if (path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0) out = gzip(out);
  OutputFile file(path);
  std::fwrite(out.data(), 1, out.size(), file.stream());
  file.commit();
}

int run_residues(const ResidueOptions& options) {
  const SharedSettings& shared = options.shared;
  const Potential potential = load_default_potential_with_statistics(shared.pooled, Log{});
  const ResidueStatistics* statistics = potential.statistics();
  const bool colouring = !options.structure_path.empty() || !options.plot_path.empty();
  if (colouring && !options.energy && !statistics)
    throw UsageError(std::string("no residue statistics for z-scores (") +
                     (shared.pooled ? "the potential has no residue-stats.txt" : "none with --nosym") +
                     "); --energy colours by the energies");
  const OutputPaths paths = plan_outputs(options);
  std::vector<std::string> outputs = {shared.output_path};
  for (const auto* planned : {&paths.structures, &paths.plots})
    outputs.insert(outputs.end(), planned->begin(), planned->end());
  refuse_outputs_over_inputs(outputs, options.structures);
  OutputFile output(shared.output_path);
  std::FILE* out = output.stream();
  std::fputs("file\tchain\tresidue\tinsertion\tname\tenergy\tzscore\tmodel\n", out);
  InputFiles inputs;
  Scorer scorer;
  Structure structure;
  for (std::size_t file = 0; file < options.structures.size(); ++file) {
    const std::string& name = options.structures[file];
    Colouring colours;
    bool first_model = true;
    ReadOptions read_options = read_options_of(shared);
    read_options.records = colouring;
    read_options.each_model = [&](Structure& model) {
      if (const ReadProblem problem = problem_of(model); problem != ReadProblem::None) {
        // Among other models, one with nothing to score is reported as such.
        if (shared.all_models) inputs.warn_model("pairscore-residues", problem, model.model_number, name);
        return;
      }
      // The total and the residue energies from one search.
      const ResidueScore score = scorer.residue_score(model, potential);
      const std::vector<double>& energies = score.residues;
      const std::vector<std::optional<double>> zscores = residue_zscores(model, energies, statistics);
      const std::string number = std::to_string(model.model_number);
      for (int r = 0; r < model.nresidues; ++r) {
        const std::optional<double>& z = zscores[static_cast<std::size_t>(r)];
        write_tsv_row(out, {name, model.residue_chain[r], model.residue_number[r], model.residue_insertion[r],
                            model.residue_name[r], shortest_text(energies[r]), z ? shortest_text(*z) : "-", number});
      }
      if (!colouring) return;
      // The value of each residue scored (0 for the others), on each of its atom records.
      std::vector<std::optional<double>> values(static_cast<std::size_t>(model.nresidues));
      const std::vector<bool> scored = model.residues_with_atoms();
      for (int r = 0; r < model.nresidues; ++r)
        if (scored[static_cast<std::size_t>(r)])
          values[static_cast<std::size_t>(r)] = options.energy ? std::optional(energies[static_cast<std::size_t>(r)])
                                                               : zscores[static_cast<std::size_t>(r)];
      const std::string local = residue_metric(options.energy).name;
      std::vector<bool> listed(static_cast<std::size_t>(model.nresidues), false);
      for (const Structure::Record& record : model.records) {
        if (record.residue < 0) continue;
        const auto r = static_cast<std::size_t>(record.residue);
        colours.values[record.at] = values[r].value_or(0.0);
        // The residue's first record names it in the quality table.
        if (!listed[r] && values[r]) colours.quality.push_back({local, model.model_number, record.at, *values[r]});
        listed[r] = true;
      }
      const double total = score.parts.total;
      colours.quality.push_back({TotalMetric.name, model.model_number, 0, total});
      if (statistics)
        if (const std::optional<double> z = statistics->total_zscore(total, model.residues_scored()))
          colours.quality.push_back({TotalZMetric.name, model.model_number, 0, *z});
      if (first_model)
        for (int r = 0; r < model.nresidues; ++r)
          colours.profile.push_back({model.residue_chain[r], model.residue_number[r], model.residue_insertion[r],
                                     model.residue_name[r], values[static_cast<std::size_t>(r)]});
      first_model = false;
    };
    if (!inputs.read(name, structure, read_options) || !colouring) continue;
    const std::string_view text = inputs.last_text();
    if (!paths.structures[file].empty())
      write_structure(paths.structures[file], text, colours, inputs.last_result().format, options,
                      statistics != nullptr);
    if (!paths.plots[file].empty()) {
      const std::string svg =
          profile_svg(colours.profile, file_name_of(name), options.energy ? "energy" : "z-score");
      OutputFile plot(paths.plots[file]);
      std::fputs(svg.c_str(), plot.stream());
      plot.commit();
    }
  }
  output.commit();
  return inputs.exit_status();
}

}  // namespace
}  // namespace pairscore

int main(int argc, char** argv) {
  using namespace pairscore;
  return run_tool("pairscore-residues", argc, argv, parse_options, run_residues);
}
