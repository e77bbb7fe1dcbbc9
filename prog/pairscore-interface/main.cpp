// pairscore-interface: the energy between the partners of a complex, per
// pair of chains (or groups of chains) and model, as a table.
#include <cstdio>
#include <deque>
#include <optional>
#include <stdexcept>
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
#include "pairscore/scoring/chain_split.h"
#include "pairscore/scoring/scorer.h"

namespace pairscore {
namespace {

const char* const Intro =
    "Usage: pairscore-interface [options] FILE...\n"
    "Writes, for each structure and each pair of sides, the energy of the pairs with one\n"
    "atom on each side and the contacts between them, as a tab-separated table with a\n"
    "header. Without -g the sides are the chains: a row for every pair of chains with a\n"
    "scored pair between them.\n";

const char* const Outro =
    "Columns: file, model, side_a, side_b, energy, contacts (atom pairs between the\n"
    "sides closer than 5 A), residues_a, residues_b (residues of each side with a\n"
    "contact), energy_per_contact_residue (see pairscore-interface(1)).\n"
    "The data files amino.dat, kivex.1 and form.txt are read from $DATADIR, else\n"
    "from the current directory. Structures: PDB text or mmCIF, plain or gzipped.\n"
    "Exit status: 0 success, 1 bad options or data files, 2 some structure files\n"
    "could not be read or held no residue, or lack a chain that a group names (a\n"
    "warning, and no row), 3 the tables could not be written.\n";

// These ids are what the callback in parse_options switches on. A new option needs an id here, a
// row in Rows and a case in that switch.
enum { GroupsOption = FirstToolOption, ResiduesOption, ContactsOnlyOption };

// The same rows drive the parsing and the help text. A 0 in place of the letter leaves an option
// with its long name alone, and a null value name marks one that takes no value.
const std::vector<OptionRow> Rows = {
    {GroupsOption, 'g', "groups", "A,B:C",
     "two sides of named chains (chains of a side separated by\n"
     "commas, the sides by a colon); may be given more than once"},
    {ResiduesOption, 0, "residues", "FILE", "also write the interface energy of every residue of the sides"},
    {ContactsOnlyOption, 0, "contacts-only", nullptr,
     "in the --residues table, only the residues with a contact\n"
     "(an atom closer than 5 A to one of the other side)"},
    models_row("first (the default) or all: every model of a file, each a\nstructure of its own"),
    output_row("the table"),
    list_row(),
    nosym_row(),
    aliases_row(),
    max_file_size_row(),
    threads_row(),
    help_row(),
    version_row(),
};
constexpr int HelpColumn = 22;

// The nine names stand in the order in which write_interface_row lists its fields, so a column
// changes in both places or the table shifts under its header.
const char* const Header =
    "file\tmodel\tside_a\tside_b\tenergy\tcontacts\tresidues_a\tresidues_b\tenergy_per_contact_residue\n";
// Goes with the field list of write_residue_row in the same way; the interface column holds both
// side labels joined by a colon.
const char* const ResidueHeader = "file\tmodel\tinterface\tside\tchain\tresidue\tinsertion\tname\tenergy\n";

struct InterfaceOptions {
  SharedSettings shared;
  // Empty means no residue table, and this decides whether the second output is opened at all.
  std::string residues_path;
  bool contacts_only = false;
  std::vector<std::string> structures;
  // Empty selects the mode where each pair of chains is an interface; otherwise the rows of a
  // model follow the order of the -g options.
  std::vector<InterfaceSides> groups;
};

// Gives nothing when answered() has dealt with the command line itself and no run is to follow.
// The checks between options wait until the whole line is parsed, so the order in which the user
// gives them does not matter.
std::optional<InterfaceOptions> parse_options(int argc, char** argv) {
  InterfaceOptions options;
  const CommandLine line = parse_command_line(argc, argv, Rows, options.shared, [&](int id, const char* value) {
    switch (id) {
      case GroupsOption:
        try {
          options.groups.push_back(parse_interface_sides(value));
        } catch (const std::invalid_argument& error) {
          // The parser of sides knows nothing of options, so its message gets the option's name
          // here and becomes a usage error.
          throw UsageError(std::string("-g ") + error.what());
        }
        break;
      case ResiduesOption: options.residues_path = value; break;
      case ContactsOnlyOption: options.contacts_only = true; break;
    }
  });
  if (answered(line, options.shared, "pairscore-interface", Intro, Rows, Outro, HelpColumn)) return std::nullopt;
  options.structures = line.operands;
  // The test for an empty path comes first because --residues may be absent, and an unset path is
  // not a file that could clash.
  if (!options.residues_path.empty() && options.residues_path == options.shared.output_path)
    throw UsageError("--residues and -o name the same file");
  if (options.contacts_only && options.residues_path.empty())
    throw UsageError("--contacts-only chooses the rows of --residues; give --residues FILE");
  return options;
}

// The streams are borrowed: whoever fills this keeps them open while rows are written. In
// run_interface they capture text for one file, so threads do not write into each other's tables.
struct Tables {
  std::FILE* interfaces;
  std::FILE* residues;  // null without --residues
  std::FILE* warnings;
  bool contacts_only = false;
};

// The row of one interface.
void write_interface_row(const std::string& name, const Structure& model, const InterfaceSides& sides, double energy,
                         long long contacts, int residues_a, int residues_b, std::FILE* out) {
  // This can be 0 although the sides have an energy, when no scored pair is close enough to be a
  // contact. The ratio is then left empty instead of dividing by zero. For example, an energy of
  // -6 with 4 and 2 contact residues gives -1.
  const int contact_residues = residues_a + residues_b;
  write_tsv_row(out, {name, std::to_string(model.model_number), sides.label(0), sides.label(1), shortest_text(energy),
                      std::to_string(contacts), std::to_string(residues_a), std::to_string(residues_b),
                      contact_residues > 0 ? shortest_text(energy / contact_residues) : ""});
}

// The side is 0 or 1 and picks the label; the residue is an index into the model's per-residue
// arrays.
void write_residue_row(const std::string& name, const Structure& model, const InterfaceSides& sides, int residue,
                       int side, double energy, std::FILE* out) {
  write_tsv_row(out, {name, std::to_string(model.model_number), sides.label(0) + ":" + sides.label(1),
                      sides.label(side), model.residue_chain[residue], model.residue_number[residue],
                      model.residue_insertion[residue], model.residue_name[residue], shortest_text(energy)});
}

void write_rows(const std::string& name, const Structure& model, const InterfaceSides& sides,
                const InterfaceEnergy& result, const Tables& out) {
  write_interface_row(name, model, sides, result.energy, result.contacts, result.residues_a, result.residues_b,
                      out.interfaces);
  if (!out.residues) return;
  // Gives a side for each residue of the model, negative for a residue that belongs to neither;
  // the loop below skips those.
  const std::vector<int> side = sides.of_residues(model);
  // Rows come in the model's residue order, so those of the two sides may alternate.
  for (int r = 0; r < model.nresidues; ++r)
    if (side[static_cast<std::size_t>(r)] >= 0 && (!out.contacts_only || result.in_contact[static_cast<std::size_t>(r)]))
      write_residue_row(name, model, sides, r, side[static_cast<std::size_t>(r)],
                        result.residue_energy[static_cast<std::size_t>(r)], out.residues);
}

// The rows of one model; false when a group names a chain the model lacks.
bool write_model(const std::string& name, const Structure& model, const InterfaceOptions& options,
                 const Potential& potential, Scorer& scorer, const Tables& out) {
  if (options.groups.empty()) {
    // Every pair of chains with a scored pair between them, from one pass.
    const ChainInterfaces interfaces = scorer.chain_interfaces(model, potential);
    for (const ChainInterfaces::Pair& pair : interfaces.pairs) {
      const InterfaceSides sides = interfaces.sides(pair);
      write_interface_row(name, model, sides, pair.energy, pair.contacts, pair.residues_a, pair.residues_b,
                          out.interfaces);
      // Skips just the residue rows of this pair; its interface row is already written.
      if (!out.residues) continue;
      for (const ChainInterfaces::SideResidue& row : interfaces.side_residues(pair))
        if (!out.contacts_only || row.in_contact)
          write_residue_row(name, model, sides, row.residue, row.side, row.energy, out.residues);
    }
    // No chain was named by the user, so none can be missing.
    return true;
  }
  // A group with a missing chain costs its own row and the result, but the remaining groups are
  // still scored.
  bool complete = true;
  for (const InterfaceSides& groups : options.groups) {
    const std::string missing = groups.missing_in(model);
    if (!missing.empty()) {
      // Goes to the captured stream and not straight to stderr, so that it appears in its file's
      // turn when several threads are reading.
      std::fprintf(out.warnings, "pairscore-interface: warning: %s (model %d) has no chain %s; no row for -g %s:%s\n",
                   name.c_str(), model.model_number, missing.c_str(), groups.label(0).c_str(),
                   groups.label(1).c_str());
      complete = false;
      continue;
    }
    write_rows(name, model, groups, scorer.interface(model, potential, groups.of_residues(model)), out);
  }
  return complete;
}

// The rows and warnings of one structure file.
struct FileRows {
  // Held as text so that a worker can finish a file early and leave the writing to the thread that
  // puts the files in order.
  std::string interfaces, residues, warnings;
  bool failed = false;
};

// Loads the potential, opens the outputs, gathers the inputs and writes the headers; then workers
// turn each file into text and the texts are joined in input order. The outputs are committed
// last.
int run_interface(const InterfaceOptions& options) {
  const SharedSettings& shared = options.shared;
  const Potential potential = load_default_potential(shared.pooled, Log{});
  // Created before a list is read: a list on a pipe is not read in vain.
  OutputFile output(shared.output_path);
  std::optional<OutputFile> residue_output;
  if (!options.residues_path.empty()) residue_output.emplace(options.residues_path);
  std::vector<std::string> structures = options.structures;
  for (const std::string& list : shared.list_paths) read_list(list, structures);
  // Has to follow the reading of the lists, since the structures they name count as inputs too, as
  // do the lists and the potential's files.
  refuse_outputs_over_inputs({shared.output_path, options.residues_path},
                             with_potential(with_lists(structures, shared.list_paths)));
  std::fputs(Header, output.stream());
  if (residue_output) std::fputs(ResidueHeader, residue_output->stream());

  // Runs on the worker threads. What it shares with other calls, such as the structures, the
  // options and the potential, it just reads; what it writes is local or belongs to its worker.
  auto interface_file = [&](FileWorker& worker, std::size_t k) {
    const std::string& name = structures[k];
    CapturedText interfaces, residues, warnings;
    // The null stream is what tells write_model and write_rows to leave out the residue rows.
    const Tables out{interfaces.stream(), residue_output ? residues.stream() : nullptr, warnings.stream(),
                     options.contacts_only};
    // The captured stream lives for this call alone, so the worker's inputs are pointed at a new
    // one for each file.
    worker.inputs.warn_to(warnings.stream());
    ReadOptions read_options = read_options_of(shared);
    read_options.each_model = [&](Structure& model) {
      if (const ReadProblem problem = problem_of(model); problem != ReadProblem::None) {
        // Among other models, one with nothing to score is reported as such.
        if (shared.all_models) worker.inputs.warn_model("pairscore-interface", problem, model.model_number, name);
        return;
      }
      // A missing chain is recorded with the worker's inputs, so it reaches the exit status by the
      // same route as a file that could not be read.
      if (!write_model(name, model, options, potential, worker.scorer, out)) worker.inputs.note_incomplete();
    };
    worker.inputs.read(name, worker.structure, read_options);
    return FileRows{interfaces.take(), residues.take(), warnings.take(), worker.inputs.take_failure()};
  };
  bool failed = false;
  std::deque<FileWorker> workers(workers_for(shared.threads, structures.size()));
  // The last callback takes the results in the order of the structures, whichever worker finishes
  // first, so the tables do not depend on the number of threads.
  run_in_order(structures.size(), workers, interface_file, [&](std::size_t, FileRows&& file) {
    put_text(stderr, file.warnings);
    put_text(output.stream(), file.interfaces);
    if (residue_output) put_text(residue_output->stream(), file.residues);
    failed |= file.failed;
  });
  // Reached when every file has had its turn. An unreadable file does not prevent this: the rows
  // of the others are kept and the status tells of the failure.
  output.commit();
  if (residue_output) residue_output->commit();
  return failed ? ExitUnreadableInput : ExitOk;
}

}  // namespace
}  // namespace pairscore

int main(int argc, char** argv) {
  using namespace pairscore;
  return run_tool("pairscore-interface", argc, argv, parse_options, run_interface);
}
