// pairscore-residues: the pair energy of each residue, as a table; and the
// structures coloured by it, and its profile along the chains.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/file_worker.h"
#include "common/in_order.h"
#include "common/input_files.h"
#include "common/options.h"
#include "common/output_file.h"
#include "common/paths.h"
#include "common/text_safety.h"
#include "common/tool_support.h"
#include "common/tsv.h"
#include "pairscore/io/gzip.h"
#include "pairscore/io/number_text.h"
#include "pairscore/potential/potential.h"
#include "pairscore/scoring/near_hetero.h"
#include "pairscore/scoring/residue_quality.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/scoring/zscores.h"
#include "pairscore/structure/structure.h"
#include "pairscore/structure/format_conversion.h"
#include "pairscore/structure/structure_writer.h"
#include "pair_map.h"
#include "profile_plot.h"
#include "viewer_scripts.h"

namespace pairscore {
namespace {

const char* const Intro =
    "Usage: pairscore-residues [options] FILE...\n"
    "Prints, for each structure, the pair energy of each residue as a table of\n"
    "tab-separated columns: file, chain, residue number, insertion code, residue\n"
    "name, energy, zscore (against its residue type, when the potential has residue\n"
    "statistics), model, near_het (yes when an atom of the residue lies within 5 A of a\n"
    "HETATM group that is not scored: a ligand, a heme, a metal, but not a water),\n"
    "quality (the mean of its z-scores with the potentials of the data directory's\n"
    "quality.txt, the classic and the ranking one for the shipped potentials, over\n"
    "it and 4 residues on each side along the chain: 0 is native-like, above 0.75\n"
    "probably wrong). Each pair's energy goes half to each of its two residues, so a\n"
    "structure's residue energies add up to the total that pairscore prints.\n";

const char* const Outro =
    "The data files amino.dat, kivex.1, form.txt, residue-stats.txt and quality.txt\n"
    "are read from $DATADIR, else from the current directory. Structures: PDB text or\n"
    "mmCIF, plain or gzipped. Exit status: 0 success, 1 bad options or data files,\n"
    "2 some structure files could not be read (they are skipped with a warning), 3 an\n"
    "output could not be written.\n";

// The ids need not follow the order of the rows below, since each row carries its own; the switch
// in parse_options must know every one of them.
enum {
  StructureOption = FirstToolOption,
  PlotOption,
  EnergyOption,
  ZscoreOption,
  PairsOption,
  PairMapOption,
  PymolOption,
  ChimeraxOption,
  RangeOption
};

// An option with its own id here is handled in parse_options; the rows made by helper functions
// are the shared ones, whose values go to the shared settings.
const std::vector<OptionRow> Rows = {
    output_row("the table"),
    list_row(),
    {StructureOption, 0, "write-structure", "OUT",
     "write the structure with each atom's B-factor set to\n"
     "its residue's quality (0 for residues not scored): PDB text for\n"
     "PDB text, mmCIF (with ModelCIF's quality tables) for mmCIF,\n"
     "gzipped when OUT ends in .gz; for several files OUT is a folder"},
    {PlotOption, 0, "plot", "OUT.svg",
     "draw each chain's residue quality (for several files OUT\n"
     "is a folder)"},
    {EnergyOption, 0, "energy", nullptr,
     "the residue energies, not their quality, in the structure,\n"
     "the plot and the viewer files"},
    {ZscoreOption, 0, "zscore", nullptr, "the same with the residue z-scores"},
    {RangeOption, 0, "range", "LO,HI",
     "the values from LO to HI: the y-scale of every plot, the\n"
     "colour range of the viewer files (default -2.5,2.5 for the\n"
     "quality and z-scores, for energies the largest magnitude\n"
     "either side of 0)"},
    {PymolOption, 0, "pymol", "OUT.pml",
     "write a PyMOL script that loads the structure of\n"
     "--write-structure and colours it over the range, with a legend"},
    {ChimeraxOption, 0, "chimerax", "OUT.defattr",
     "write the residue values as a ChimeraX\n"
     "attribute file (pairscore_value)"},
    {PairsOption, 0, "pairs", "FILE",
     "write the energy of every pair of residues with a scored pair\n"
     "of atoms between them, as a table: file, model, chain_a, residue_a,\n"
     "insertion_a, name_a, chain_b, residue_b, insertion_b, name_b, energy,\n"
     "contacts (atom pairs closer than 5 A); a residue with itself holds\n"
     "its own terms. A structure's pairs add up to its total"},
    {PairMapOption, 0, "pair-map", "OUT.svg",
     "draw the residue-pair energies of each structure as a\n"
     "heatmap"},
    nosym_row(),
    models_row("first (the default) or all: every model of a file"),
    aliases_row(),
    max_file_size_row(),
    threads_row(),
    help_row(),
    version_row(),
};

struct ResidueOptions {
  SharedSettings shared;
  // An empty path means that the output was not asked for, and the rest of the program tests for
  // just that.
  std::string structure_path, plot_path, pairs_path, pair_map_path, pymol_path, chimerax_path;
  // Left unset unless --range is given, so that a range the user chose can be told from a default.
  std::optional<std::pair<double, double>> range;
  // What colours the structure, the plots and the viewer files.
  enum class Colour { Quality, Zscore, Energy } colour = Colour::Quality;
  std::vector<std::string> structures;
};

// --range LO,HI: two finite numbers, LO below HI.
std::pair<double, double> parse_range(const char* text) {
  char* end = nullptr;
  const double low = std::strtod(text, &end);
  // strtod leaves its end at the start when it finds no number. For "-1,2.5" the first call stops
  // at the comma, and the second starts behind it and must reach the end of the text; "-1,2.5x" is
  // therefore refused.
  if (end != text && *end == ',') {
    const char* second = end + 1;
    const double high = std::strtod(second, &end);
    // The finite tests are needed because strtod also accepts "inf" and "nan". Equal bounds are
    // refused too, as they would leave a range of no width.
    if (end != second && *end == '\0' && std::isfinite(low) && std::isfinite(high) && low < high)
      return {low, high};
  }
  throw UsageError(std::string("--range wants LO,HI, two numbers with LO below HI, not ") + text);
}

// Gives nothing when answered() has dealt with the command line itself. Whether the chosen
// colouring can be had is not known yet; require_colour_values checks that once the potential is
// loaded.
std::optional<ResidueOptions> parse_options(int argc, char** argv) {
  ResidueOptions options;
  const CommandLine line = parse_command_line(argc, argv, Rows, options.shared, [&](int id, const char* value) {
    switch (id) {
      case StructureOption: options.structure_path = value; break;
      case PlotOption: options.plot_path = value; break;
      case EnergyOption:
      case ZscoreOption: {
        const auto colour = id == EnergyOption ? ResidueOptions::Colour::Energy : ResidueOptions::Colour::Zscore;
        // Quality is the initial value and so means that neither option has been seen. Giving
        // --energy twice passes, while --energy followed by --zscore finds Energy already set and
        // is refused.
        if (options.colour != ResidueOptions::Colour::Quality && options.colour != colour)
          throw UsageError("--energy and --zscore each name what colours the outputs; give one");
        options.colour = colour;
        break;
      }
      case PairsOption: options.pairs_path = value; break;
      case PairMapOption: options.pair_map_path = value; break;
      case PymolOption: options.pymol_path = value; break;
      case ChimeraxOption: options.chimerax_path = value; break;
      case RangeOption: options.range = parse_range(value); break;
    }
  });
  if (answered(line, options.shared, "pairscore-residues", Intro, Rows, Outro)) return std::nullopt;
  // The script has to name a structure file to load, and that is the one this run writes.
  if (!options.pymol_path.empty() && options.structure_path.empty())
    throw UsageError("--pymol colours the structure that --write-structure writes; give both");
  options.structures = line.operands;
  return options;
}

// stat follows symbolic links, so a link to a folder counts as one. A path that does not exist
// gives false, as does one that cannot be examined.
bool is_directory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Where the outputs of one kind go: `out` itself for one input that is not
// a folder, else files named after the inputs in the folder `out`, made
// when it is not there yet (its parent must be).
struct OutputPlan {
  std::string out;
  bool folder = false;
};

// The order of the tests sets the rules: a folder that exists takes files even for a single input,
// and a single input otherwise names its file. Past that point several files are to be placed (or
// none, when a list was empty), so an existing path that is no folder is an error and a free one
// is made into a folder.
OutputPlan plan_output(const std::string& out, std::size_t inputs) {
  if (out.empty()) return {};
  if (is_directory(out)) return {out, true};
  if (inputs == 1) return {out, false};
  struct stat info;
  if (::stat(out.c_str(), &info) == 0)
    throw UsageError("with several structures, " + out + " must be a folder for their outputs");
  // mkdir makes the last part of the path alone, and the process's umask narrows the mode.
  if (::mkdir(out.c_str(), 0777) != 0)
    throw UsageError("with several structures, " + out + " must be a folder for their outputs, and it cannot be made: " +
                     std::strerror(errno));
  return {out, true};
}

// In a folder the whole name of the input is kept and the suffix added: input data/x.pdb with
// folder out and suffix .svg becomes out/x.pdb.svg. A path that is not a folder is used as given,
// without the suffix.
std::string output_for(const OutputPlan& plan, const std::string& input, const char* suffix) {
  if (plan.out.empty()) return {};
  return plan.folder ? plan.out + "/" + safe_file_name(file_name_of(input)) + suffix : plan.out;
}

// The outputs of each input, "" where not asked for (refuse_outputs_over_inputs
// then sees that none is an input, nor two the same file: two inputs of one
// name in different folders, or one folder for two kinds).
struct OutputPaths {
  std::vector<std::string> structures, plots, maps, pymol, chimerax;
};

// Gives each kind one path per input, in input order, so that the index of a structure also finds
// its outputs. May create folders on the way.
OutputPaths plan_outputs(const ResidueOptions& options) {
  OutputPaths paths;
  const std::size_t inputs = options.structures.size();
  // Ties each option to the list it fills. The suffixes below are matched to these rows by
  // position, so both must be changed together.
  const std::pair<const std::string*, std::vector<std::string>*> kinds[] = {
      {&options.structure_path, &paths.structures}, {&options.plot_path, &paths.plots},
      {&options.pair_map_path, &paths.maps},        {&options.pymol_path, &paths.pymol},
      {&options.chimerax_path, &paths.chimerax}};
  // Structures keep the input's own name. Plots and pair maps are both SVG, and the longer suffix
  // keeps them apart when they share a folder.
  const char* const suffixes[] = {"", ".svg", ".pairs.svg", ".pml", ".defattr"};
  OutputPlan plans[std::size(kinds)];
  // Planned once per kind before any input is looked at, because planning may make the folder and
  // the answer holds for all inputs.
  for (std::size_t k = 0; k < std::size(kinds); ++k) plans[k] = plan_output(*kinds[k].first, inputs);
  for (const std::string& input : options.structures) {
    for (std::size_t k = 0; k < std::size(kinds); ++k) kinds[k].second->push_back(output_for(plans[k], input, suffixes[k]));
  }
  return paths;
}

// What one structure file adds to the pictures and the coloured structure.
struct Colouring {
  // Values by record of the input text; these become the B-factors. They are gathered from all
  // scored models, as are the quality rows below.
  RecordValues values;
  std::vector<QualityValue> quality;
  std::vector<ProfilePoint> profile;  // of the first model
  // For the viewer files, from the first scored model, and without the residues that have no
  // value.
  std::vector<ResidueValue> residue_values;
  // All residues of the first scored model, including those without a pair, since the pairs refer
  // to them by index.
  std::vector<MapResidue> map_residues;
  std::vector<ResiduePairs::Pair> map_pairs;
  bool scored = false;  // a model was
};

using Colour = ResidueOptions::Colour;

// The quality metrics of a written mmCIF, by name.
QualityMetric residue_metric(Colour colour) {
  // The name chosen here does double duty: it describes the metric in the written file, and
  // add_colours puts it on each residue's quality row. Both callers must pass the same colour for
  // the two to match.
  switch (colour) {
    case Colour::Energy:
      return {"pairscore residue energy", "Pair energy of the residue: half of each atom pair it takes part in",
              "energy", "local"};
    case Colour::Zscore:
      return {"pairscore residue z-score",
              "Z-score of the residue's pair energy against its residue type in native structures", "zscore", "local"};
    case Colour::Quality: break;
  }
  return {"pairscore residue quality",
          "Mean of the residue's z-scores with the potentials of pairscore's quality.txt (the classic and the ranking "
          "potential), over it and 4 residues on each side along the chain: 0 is native-like, above 0.75 probably wrong",
          "zscore", "local"};
}
// Rows refer to their metric by name, so the three constants from here on are used both where rows
// are made and where the metrics are listed.
const QualityMetric PairMetric{"pairscore residue-pair energy",
                               "Pair energy between two residues: the sum of their atom pairs' entries", "energy",
                               "local-pairwise"};
const QualityMetric TotalMetric{"pairscore total", "Total pair energy of the model", "energy", "global"};
const QualityMetric TotalZMetric{"pairscore total z-score",
                                 "Z-score of the total against native structures of its number of residues", "zscore",
                                 "global"};

std::string quantity_of(const ResidueOptions& options) {
  return options.colour == Colour::Energy ? "energy" : options.colour == Colour::Zscore ? "z-score" : "quality";
}

// The value above which a residue is probably wrong, for the quality alone.
std::optional<double> threshold_of(const ResidueOptions& options) {
  // The threshold is defined on the averaged quality, so plain z-scores get none although they
  // share its default colour range.
  return options.colour == Colour::Quality ? std::optional(ProbablyWrongQuality) : std::nullopt;
}

// The colour range of the viewer files: --range, else +-2.5 for z-scores and
// the largest magnitude either side of 0 for energies.
std::pair<double, double> colour_range(const ResidueOptions& options, const std::vector<ResidueValue>& values) {
  if (options.range) return *options.range;
  if (options.colour != Colour::Energy) return {-2.5, 2.5};
  // Taking the same magnitude on both sides keeps 0 in the middle of the colours: energies of -3.2
  // and 1.5 give -3.2 to 3.2. Values that are not finite are passed over, since one of them would
  // spoil the scale.
  double largest = 0;
  for (const ResidueValue& v : values)
    if (std::isfinite(v.value)) largest = std::max(largest, std::fabs(v.value));
  // With no values, or with all of them 0, the range would have no width; 1 on each side is used
  // instead.
  if (!(largest > 0)) largest = 1;
  return {-largest, largest};
}

// A file one structure gives, made by the thread that scored it and written
// when the structure's turn comes.
struct MadeFile {
  // The bytes are final, already compressed where the name asks for it, so write_file has nothing
  // left to decide.
  std::string path, bytes;
};
using MadeFiles = std::vector<MadeFile>;

// The length is tested first because the subtraction would wrap around for a path shorter than
// three characters.
void add_file(MadeFiles& files, const std::string& path, std::string text) {
  if (path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0) text = gzip(text);
  files.push_back({path, std::move(text)});
}

// Called from the in-order callback of run_residues, not by the worker that made the bytes, so
// files appear in the order of the inputs.
void write_file(const MadeFile& made) {
  OutputFile file(made.path);
  std::fwrite(made.bytes.data(), 1, made.bytes.size(), file.stream());
  file.commit();
}

// The format an output's name asks for (.cif, .mmcif: mmCIF; .pdb, .ent: PDB
// text; with or without .gz), or nothing for any other name.
std::optional<FileFormat> format_named(std::string path) {
  // The path is a copy, so lowering its case does not touch the caller's. The cast to unsigned
  // char is needed because tolower is undefined for negative values, which bytes outside ASCII can
  // have.
  for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto ends = [&](std::string_view end) { return path.size() >= end.size() && path.ends_with(end); };
  // The compression suffix goes first so that the format's own ending is exposed: Model.CIF.gz
  // becomes model.cif and means mmCIF.
  if (ends(".gz")) path.resize(path.size() - 3);
  if (ends(".cif") || ends(".mmcif")) return FileFormat::Mmcif;
  if (ends(".pdb") || ends(".ent")) return FileFormat::Pdb;
  return std::nullopt;
}

// The colouring with the keys of the records of a converted text.
Colouring with_keys(const Colouring& colouring, const ConvertedText& converted) {
  // Maps each record's key in the input text to its key in the converted one; should an old key
  // occur twice, emplace keeps the first.
  std::unordered_map<std::size_t, std::size_t> to;
  for (const ConvertedText::Key& key : converted.keys) to.emplace(key.from, key.to);
  Colouring out = colouring;
  // The values are rebuilt from empty because a changed key could fall on one not yet moved. A
  // value whose record has no counterpart in the converted text is dropped.
  out.values.clear();
  for (const auto& [from, value] : colouring.values)
    if (const auto found = to.find(from); found != to.end()) out.values[found->second] = value;
  // A pair row names two records, so both of its ends have to follow the conversion.
  for (QualityValue& q : out.quality) {
    if (const auto found = to.find(q.row); found != to.end()) q.row = found->second;
    if (const auto found = to.find(q.second_row); found != to.end()) q.second_row = found->second;
  }
  return out;
}

// Converts the text if the output's format differs from the input's, moves the colouring to the
// new records, and adds the result to the files to be written. It throws when the text cannot be
// converted or is not valid CIF.
void write_structure(MadeFiles& files, const std::string& path, std::string_view input_text,
                     const Colouring& input_colouring, FileFormat input_format, const ResidueOptions& options,
                     bool statistics, const std::string& provenance) {
  // Written in the format its name asks for, else in the input's.
  const FileFormat format = format_named(path).value_or(input_format);
  std::optional<ConvertedText> converted;
  if (format != input_format) {
    std::string problem;
    // Turning PDB text into mmCIF gives a text in any case, whereas the other way may give none
    // and then says why in the problem text.
    converted = format == FileFormat::Mmcif ? std::optional(mmcif_of_pdb_text(input_text))
                                            : pdb_text_of_mmcif(input_text, problem);
    if (!converted) throw std::runtime_error("cannot write " + path + " as PDB text: " + problem);
  }
  // The conditional makes a temporary whichever way it goes, and binding it to the reference keeps
  // it alive to the end of the function.
  const Colouring& colouring = converted ? with_keys(input_colouring, *converted) : input_colouring;
  // A view and not a copy: it points into the converted text or the caller's, so both must stay
  // unchanged until the output is made.
  const std::string_view text = converted ? std::string_view(converted->text) : input_text;
  // This note goes into the written file. It spells out the 0 because a B-factor cannot be left
  // blank for a residue without a value, and 0 is also a real value.
  const std::string what =
      std::string(options.colour == Colour::Energy
                      ? "the pair energy of the atom's residue (pairscore-residues --energy); 0 for residues not scored"
                  : options.colour == Colour::Zscore
                      ? "the z-score of the atom's residue energy against its residue type (pairscore-residues "
                        "--zscore); 0 for residues not scored"
                      : "the quality of the atom's residue, its z-scores averaged over it and its neighbours along "
                        "the chain, above 0.75 probably wrong (pairscore-residues); 0 for residues not scored") +
      "; pairscore " + PAIRSCORE_VERSION + ", potential " + provenance;
  if (format == FileFormat::Mmcif) {
    // The metrics that the quality rows name are listed here. The z-score of the total joins them
    // on the same condition under which add_colours makes its row, namely that there are
    // statistics.
    std::vector<QualityMetric> metrics = {residue_metric(options.colour), PairMetric, TotalMetric};
    if (statistics) metrics.push_back(TotalZMetric);
    const SoftwareRecord software{"pairscore", PAIRSCORE_VERSION,
                                  "Knowledge-based atom-pair potential; " + provenance};
    std::optional<std::string> written =
        mmcif_with_quality(text, colouring.values, metrics, colouring.quality, what, software);
    if (!written) throw std::runtime_error("cannot write " + path + ": its input is not valid CIF");
    add_file(files, path, std::move(*written));
  } else {
    // PDB text takes the residue values as B-factors and the note; the rows for pairs and totals
    // are not passed on.
    add_file(files, path, pdb_with_b_factors(text, colouring.values, what));
  }
}

// The pictures and viewer files of one structure file; what it could not
// write goes to `warnings`.
void write_pictures(MadeFiles& files, const OutputPaths& paths, std::size_t file, const std::string& name, const Colouring& colours,
                    const ResidueOptions& options, const std::string& provenance, std::string& warnings) {
  const std::string footer = "pairscore " + std::string(PAIRSCORE_VERSION) + "; potential " + provenance;
  // For all four outputs here an empty path means not asked for, and its picture is then not made.
  if (!paths.plots[file].empty()) {
    ProfileOptions plot;
    plot.title = file_name_of(name);
    plot.quantity = quantity_of(options);
    plot.potential = footer;
    // Hands on the user's range or none at all; the default computed by colour_range is for the
    // viewer files.
    plot.range = options.range;
    plot.threshold = threshold_of(options);
    add_file(files, paths.plots[file], profile_svg(colours.profile, plot));
  }
  if (!paths.maps[file].empty())
    add_file(files, paths.maps[file], pair_map_svg(colours.map_residues, colours.map_pairs, file_name_of(name), footer));
  // Computed once so that the PyMOL script and the ChimeraX file show the same colours for the
  // same values.
  const auto [low, high] = colour_range(options, colours.residue_values);
  const std::string quantity = "residue " + quantity_of(options);
  if (!paths.pymol[file].empty()) {
    // The script names the structure by its full path, so that it loads from wherever PyMOL starts.
    const std::string structure = absolute_path(paths.structures[file]);
    add_file(files, paths.pymol[file], pymol_script(structure, low, high, quantity, footer, threshold_of(options)));
  }
  if (!paths.chimerax[file].empty()) {
    // Filled by chimerax_attributes through the pointer; a residue that cannot be named there is
    // left out and counted, and the rest of the file is still made.
    int left_out = 0;
    add_file(files, paths.chimerax[file],
             chimerax_attributes(colours.residue_values, "pairscore_value", low, high, quantity, footer, &left_out,
                                 threshold_of(options)));
    if (left_out)
      warnings += "pairscore-residues: warning: " + std::to_string(left_out) + " residues of " + name + " left out of " +
                  paths.chimerax[file] + ": their chain, number or insertion code cannot stand in a residue specifier\n";
  }
}

// What one structure file gives: its rows, warnings and files.
struct FileOutputs {
  // Everything a worker has to say about one file, held in memory until its turn comes. Nothing
  // here refers back to the worker, which may by then be busy with another file.
  std::string rows, pairs, warnings;
  MadeFiles files;
  bool failed = false;
};

// What scoring one model gives the outputs.
struct ModelValues {
  // The vectors have one entry per residue of the model and share its index. An empty optional
  // means that there is no value, which is different from 0.
  ResidueScore score;
  ResiduePairs pairs;
  std::vector<std::optional<double>> zscores, quality;
  std::vector<bool> near_hetero;
};

// The potentials of the residue quality, or none, with the reason in `why`,
// when they cannot be had (-nosym: there are no statistics then).
std::optional<QualityPotentials> quality_potentials_of(const Potential& potential, std::string& why) {
  // Tested before anything is loaded, since quality needs statistics and an unpooled potential
  // comes without them.
  if (!potential.pooled()) {
    why = "none with --nosym";
    return std::nullopt;
  }
  try {
    // Three outcomes: the potentials are usable and returned, one lacks statistics, or loading one
    // throws. In the last two the reason is left for require_colour_values, which turns it into an
    // error if quality was to colour something.
    QualityPotentials quality(potential, PotentialDirectory::by_default());
    if (quality.available()) return quality;
    why = "a potential it is made from has no residue-stats.txt";
  } catch (const PotentialError& error) {
    why = error.what();
    // Not fatal at this point: the table can still be written, with a dash in the quality column.
    std::fprintf(stderr, "pairscore-residues: warning: no residue quality: %s\n", error.what());
  }
  return std::nullopt;
}

// Does all the scoring of a model in one place, so that the table, the pairs and the pictures draw
// on the same numbers. The pairs stay empty unless they are asked for.
ModelValues score_model(Scorer& scorer, const Structure& model, const Potential& potential,
                        const std::optional<QualityPotentials>& quality, bool pair_energies) {
  ModelValues values;
  // The total, the residue energies and (when written) the residue pairs from one search.
  values.score = pair_energies ? scorer.residue_score(model, potential, values.pairs)
                               : scorer.residue_score(model, potential);
  // The statistics pointer is null when the potential has none, and is passed on as it is.
  values.zscores = residue_zscores(model, values.score.residues, potential.statistics());
  // The potential and the z-scores just computed are handed over along with the quality
  // potentials. Without these, a vector of empty values of the same length is made, so that later
  // code can index it without asking.
  values.quality = quality ? residue_quality(scorer, model, *quality, &potential, &values.zscores)
                           : std::vector<std::optional<double>>(static_cast<std::size_t>(model.nresidues));
  values.near_hetero = residues_near_hetero(model);
  return values;
}

// The dash keeps a missing value apart from a z-score or quality of 0, and keeps the column
// filled.
std::string value_text(const std::optional<double>& value) { return value ? shortest_text(*value) : "-"; }

// Writes a row for every residue of the model, also one without a score. The fields follow the
// header that run_residues writes, where the model comes after the z-score and not next to the
// file name.
void put_residue_rows(std::FILE* out, const std::string& name, const Structure& model, const ModelValues& values) {
  const std::string number = std::to_string(model.model_number);
  for (int r = 0; r < model.nresidues; ++r) {
    const auto at = static_cast<std::size_t>(r);
    write_tsv_row(out, {name, model.residue_chain[r], model.residue_number[r], model.residue_insertion[r],
                        model.residue_name[r], shortest_text(values.score.residues[at]), value_text(values.zscores[at]),
                        number, values.near_hetero[at] ? "yes" : "no", value_text(values.quality[at])});
  }
}

// Both ends are indices into the model's residue arrays, and they may be equal: a residue's own
// terms get a row as well, without which the pairs would not add up to the total.
void put_pair_rows(std::FILE* out, const std::string& name, const Structure& model, const ResiduePairs& pairs) {
  const std::string number = std::to_string(model.model_number);
  for (const ResiduePairs::Pair& pair : pairs.pairs)
    write_tsv_row(out, {name, number, model.residue_chain[pair.a], model.residue_number[pair.a],
                        model.residue_insertion[pair.a], model.residue_name[pair.a], model.residue_chain[pair.b],
                        model.residue_number[pair.b], model.residue_insertion[pair.b], model.residue_name[pair.b],
                        shortest_text(pair.energy), std::to_string(pair.contacts)});
}

// The value each residue is coloured by, for those scored.
std::vector<std::optional<double>> colour_values(const Structure& model, const ModelValues& values, Colour colour) {
  // Starts with no value for any residue, and a residue without atoms stays that way. This matters
  // most for energies, which are plain numbers and could not show by themselves that nothing was
  // scored.
  std::vector<std::optional<double>> chosen(static_cast<std::size_t>(model.nresidues));
  const std::vector<bool> scored = model.residues_with_atoms();
  for (std::size_t r = 0; r < chosen.size(); ++r)
    if (scored[r])
      chosen[r] = colour == Colour::Energy   ? std::optional(values.score.residues[r])
                  : colour == Colour::Zscore ? values.zscores[r]
                                             : values.quality[r];
  return chosen;
}

// What a model adds to the coloured structure (its records' values and
// quality rows) and, for the first model, to the pictures.
void add_colours(Colouring& colours, const Structure& model, const ModelValues& values, const ResidueOptions& options,
                 const ResidueStatistics* statistics, bool first_model) {
  // The pair map draws a single model, so later ones add nothing to it.
  if (first_model && !options.pair_map_path.empty()) {
    for (int r = 0; r < model.nresidues; ++r)
      colours.map_residues.push_back(
          {model.residue_chain[r], model.residue_number[r], model.residue_insertion[r], model.residue_name[r]});
    colours.map_pairs = values.pairs.pairs;
  }
  // From here on a residue with no chosen value gets no quality row and no entry in the viewer
  // values.
  const std::vector<std::optional<double>> chosen = colour_values(model, values, options.colour);
  const std::string local = residue_metric(options.colour).name;
  // The residue's first record names it in the quality tables.
  const std::vector<std::optional<std::size_t>> first_row = put_residue_values(model, chosen, colours.values);
  // Needs both a value and a record to hang it on; the metric's name must be one that
  // write_structure lists.
  for (std::size_t r = 0; r < chosen.size(); ++r)
    if (first_row[r] && chosen[r]) colours.quality.push_back({local, model.model_number, *first_row[r], *chosen[r]});
  // There are pairs here just when run_residues asked for their energies. A residue paired with
  // itself is passed over, since this metric is between two residues; its terms are still part of
  // the total.
  for (const ResiduePairs::Pair& pair : values.pairs.pairs) {
    const auto a = static_cast<std::size_t>(pair.a), b = static_cast<std::size_t>(pair.b);
    if (a != b && first_row[a] && first_row[b])
      colours.quality.push_back({PairMetric.name, model.model_number, *first_row[a], pair.energy, *first_row[b]});
  }
  const double total = values.score.parts.total;
  // The total belongs to the model and not to a residue, so the row field is simply 0.
  colours.quality.push_back({TotalMetric.name, model.model_number, 0, total});
  // The total is judged against the number of residues that were scored, not of all residues in
  // the model. No row is added when the statistics give no z-score for that number.
  if (statistics)
    if (const std::optional<double> z = statistics->total_zscore(total, model.residues_scored()))
      colours.quality.push_back({TotalZMetric.name, model.model_number, 0, *z});
  // Later models have now added their part to the structure file; the plot and the viewer files
  // show the first scored one.
  if (!first_model) return;
  for (int r = 0; r < model.nresidues; ++r) {
    const auto at = static_cast<std::size_t>(r);
    // The profile takes every residue, even one without a value, while the viewer values below
    // leave such a residue out.
    colours.profile.push_back({model.residue_chain[r], model.residue_number[r], model.residue_insertion[r],
                               model.residue_name[r], chosen[at], values.near_hetero[at]});
    if (chosen[at])
      colours.residue_values.push_back(
          {model.residue_chain[r], model.residue_number[r], model.residue_insertion[r], *chosen[at]});
  }
}

// Stops before anything is read when what is to colour the outputs cannot be had.
void require_colour_values(const ResidueOptions& options, const ResidueStatistics* statistics,
                           const std::optional<QualityPotentials>& quality, const std::string& why_no_quality) {
  // Used to name the right cause: with a pooled potential the statistics file is absent, without
  // one there are none by design.
  const bool pooled = options.shared.pooled;
  if (options.colour == Colour::Zscore && !statistics)
    throw UsageError(std::string("no residue statistics for z-scores (") +
                     (pooled ? "the potential has no residue-stats.txt" : "none with --nosym") +
                     "); --energy colours by the energies");
  // If the potential itself has no statistics, that is the reason given; otherwise it is the one
  // found by quality_potentials_of. The advice offers z-scores just when there are statistics to
  // make them from.
  if (options.colour == Colour::Quality && !quality)
    throw UsageError("no residue quality (" +
                     (pooled && !statistics ? std::string("the potential has no residue-stats.txt") : why_no_quality) +
                     "); --energy colours by the energies" + (statistics ? ", --zscore by the z-scores" : ""));
}

// Takes the options by value because the names from the lists are appended to the structures.
// Settings and outputs are checked first, then the workers score the files and make their outputs
// as text, and the callback at the end writes these in input order.
int run_residues(ResidueOptions options) {
  const SharedSettings& shared = options.shared;
  const Potential potential = load_default_potential_with_statistics(shared.pooled, Log{});
  // Points into the potential, which therefore has to outlive every use; null means no statistics.
  const ResidueStatistics* statistics = potential.statistics();
  std::string why_no_quality;
  const std::optional<QualityPotentials> quality = quality_potentials_of(potential, why_no_quality);
  // The pair map is not counted, since it is drawn from pair energies and does not depend on the
  // chosen colour.
  const bool pictures = !options.plot_path.empty() || !options.chimerax_path.empty() || !options.pymol_path.empty();
  const bool colouring = !options.structure_path.empty() || pictures;
  // Writing a structure also needs the pairs, for the quality rows between residues, even when
  // neither the pair table nor the map is asked for.
  const bool pair_energies = !options.pairs_path.empty() || !options.pair_map_path.empty() ||
                             !options.structure_path.empty();
  if (colouring) require_colour_values(options, statistics, quality, why_no_quality);
  // Quality cannot reach this warning. It concerns energies and z-scores taken from a potential
  // that the quality set leaves out.
  if (colouring && options.colour != Colour::Quality && quality && !quality->uses(potential))
    std::fprintf(stderr,
                 "pairscore-residues: warning: this potential's own residue values do not tell wrong regions from "
                 "right ones (its quality.txt leaves them out); the quality colours by those that do\n");
  // The lists are read before the outputs are planned: one structure or several decides where they go.
  for (const std::string& list : shared.list_paths) read_list(list, options.structures);
  const OutputPaths paths = plan_outputs(options);
  // Starts with the two tables and then takes in every planned path, so that one check covers all
  // outputs against each other and against the inputs.
  std::vector<std::string> outputs = {shared.output_path, options.pairs_path};
  for (const auto* planned : {&paths.structures, &paths.plots, &paths.maps, &paths.pymol, &paths.chimerax})
    outputs.insert(outputs.end(), planned->begin(), planned->end());
  refuse_outputs_over_inputs(outputs, with_potential(with_lists(options.structures, shared.list_paths)));
  const std::string provenance = provenance_of(potential);
  // Opened after the check above, so a clash of names stops the run before this output is touched.
  OutputFile output(shared.output_path);
  std::FILE* out = output.stream();
  std::fputs("file\tchain\tresidue\tinsertion\tname\tenergy\tzscore\tmodel\tnear_het\tquality\n", out);
  std::optional<OutputFile> pairs_output;
  if (!options.pairs_path.empty()) {
    pairs_output.emplace(options.pairs_path);
    std::fputs("file\tmodel\tchain_a\tresidue_a\tinsertion_a\tname_a\tchain_b\tresidue_b\tinsertion_b\tname_b\tenergy"
               "\tcontacts\n",
               pairs_output->stream());
  }
  // Runs on the worker threads and returns everything as text or bytes. It shares the options, the
  // paths, the potential and the quality potentials with other calls and changes none of them.
  auto residue_file = [&](FileWorker& worker, std::size_t file) {
    const std::string& name = options.structures[file];
    InputFiles& inputs = worker.inputs;
    CapturedText rows, pair_rows, warnings;
    inputs.warn_to(warnings.stream());
    Colouring colours;
    ReadOptions read_options = read_options_of(shared);
    // Records tie residues to places in the input text, which matters when that text is to be
    // written back with new values.
    read_options.records = !options.structure_path.empty();
    // Asked for in every run, because the near_het column needs the groups that are not scored.
    read_options.hetero_atoms = true;
    read_options.each_model = [&](Structure& model) {
      if (const ReadProblem problem = problem_of(model); problem != ReadProblem::None) {
        // Among other models, one with nothing to score is reported as such.
        if (shared.all_models) inputs.warn_model("pairscore-residues", problem, model.model_number, name);
        return;
      }
      // The first model means the first that could be scored: if model 1 holds nothing to score,
      // model 2 supplies the pictures.
      const bool first_model = !colours.scored;
      colours.scored = true;
      const ModelValues values = score_model(worker.scorer, model, potential, quality, pair_energies);
      put_residue_rows(rows.stream(), name, model, values);
      if (!options.pairs_path.empty()) put_pair_rows(pair_rows.stream(), name, model, values.pairs);
      // When the pair map is the one picture asked for, later models have nothing to add and are
      // skipped; otherwise each model adds its colours.
      if (colouring || (first_model && !options.pair_map_path.empty()))
        add_colours(colours, model, values, options, statistics, first_model);
    };
    FileOutputs made;
    // The outputs are made once the whole file is read, because the structure holds the values of
    // all its models. A file in which no model was scored gets none.
    if (inputs.read(name, worker.structure, read_options) && colours.scored) {
      if (!paths.structures[file].empty())
        write_structure(made.files, paths.structures[file], inputs.last_text(), colours, inputs.last_result().format,
                        options, statistics != nullptr, provenance);
      write_pictures(made.files, paths, file, name, colours, options, provenance, made.warnings);
    }
    made.rows = rows.take();
    made.pairs = pair_rows.take();
    // Puts what was said while reading ahead of what was said while making the pictures.
    made.warnings = warnings.take() + made.warnings;
    made.failed = inputs.take_failure();
    return made;
  };
  bool failed = false;
  // One worker per thread, each with its own inputs, structure and scorer, reused from file to
  // file.
  std::deque<FileWorker> workers(workers_for(shared.threads, options.structures.size()));
  run_in_order(options.structures.size(), workers, residue_file, [&](std::size_t, FileOutputs&& made) {
    put_text(stderr, made.warnings);
    put_text(out, made.rows);
    if (pairs_output) put_text(pairs_output->stream(), made.pairs);
    // These files are committed one by one as their structure's turn comes, unlike the tables,
    // which wait until all structures are done.
    for (const MadeFile& file : made.files) write_file(file);
    failed |= made.failed;
  });
  if (pairs_output) pairs_output->commit();
  output.commit();
  // An unreadable file changes the status but not the outputs of the others, which are committed
  // by now.
  return failed ? ExitUnreadableInput : ExitOk;
}

}  // namespace
}  // namespace pairscore

int main(int argc, char** argv) {
  using namespace pairscore;
  return run_tool("pairscore-residues", argc, argv, parse_options, run_residues);
}
