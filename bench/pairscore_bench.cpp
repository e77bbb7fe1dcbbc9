// pairscore-bench: times start-up, reading and scoring, and a batch run, each
// with the fast code and with the plain reference, on the same inputs; and
// whole processes on real structures, when the shared structure sets are there.
//
//   pairscore-bench [--repeat N] [--skip-plain-100k] [--cpu N] [--structures DIR]
//
// Run from the repository root after building (it uses data/, examples/ and
// build/; DIR defaults to ../shared/structures). Prints each figure (median of
// N runs), the ratio plain/fast and peak memory; the figures of whole
// programs run the two in turn and give the median of the pairs' ratios.
// Everything runs on one processor (the one the benchmark starts on, or
// --cpu N), programs included: on a shared machine the processors differ
// from each other more than the runs on any one of them.
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "folder_files.h"
#include "io/processor.h"
#include "scoring/ordered_sum.h"
#include "scoring/pair_search.h"
#include "pairscore/io/file_bytes.h"
#include "plain.h"
#include "pairscore/potential/kind_map.h"
#include "pairscore/potential/pair_potential.h"
#include "pairscore/potential/potential.h"
#include "pairscore/potential/potential_error.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/structure/structure_reader.h"
#include "baseline.h"
#include "synthetic.h"
#include "timing.h"

extern char** environ;
namespace fs = std::filesystem;
using namespace pairscore;

namespace {

int repeats = 5;

using bench::median_of;
using bench::median_seconds;
using bench::seconds_of;

void report(const std::string& what, double fast, double plain) {
  std::printf("%-52s fast %10.3f ms   plain %10.3f ms   plain/fast %6.1f\n", what.c_str(), fast * 1e3, plain * 1e3,
              plain / fast);
}

// Runs a program with DATADIR set; returns wall seconds and the child's peak RSS
// in KiB. The peak is only right for a child of a small process (the kernel
// counts the parent's pages in a child's peak), hence peak_memory_of below.
std::pair<double, long> run_program(const std::vector<std::string>& args, const std::string& datadir,
                                    const std::string& out_path) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_strings{"DATADIR=" + datadir};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DATADIR=", 8) != 0) env_strings.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
    std::perror(argv[0]);
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  return {wall, usage.ru_maxrss};
}

// Peak memory of a program: run through this benchmark's own small
// "--peak-of" mode, whose child starts from a process of a few megabytes.
long peak_memory_of(const std::string& self, const std::vector<std::string>& args, const std::string& datadir,
                    const fs::path& work) {
  std::vector<std::string> helper{self, "--peak-of", (work / "peak.txt").string()};
  helper.insert(helper.end(), args.begin(), args.end());
  run_program(helper, datadir, (work / "peak.out").string());
  auto text = read_file_bytes((work / "peak.txt").string());
  return text ? std::atol(text->c_str()) : -1;
}

int peak_of_main(int argc, char** argv) {
  std::vector<std::string> args(argv + 3, argv + argc);
  auto [wall, rss] = run_program(args, std::getenv("DATADIR") ? std::getenv("DATADIR") : "", "/dev/null");
  std::FILE* out = std::fopen(argv[2], "w");
  if (!out) return 1;
  std::fprintf(out, "%ld\n", rss);
  std::fclose(out);
  (void)wall;
  return 0;
}

// Whole processes of the two programs on the same arguments, in turn (fast,
// plain, fast, plain, ...), so that both see the same spells of a shared
// machine: the median times and the median of the pairs' ratios. The outputs
// must be identical.
struct PairedRuns {
  double fast = 0, plain = 0, ratio = 0;
  bool same_output = true;
};

// Two commands (program and arguments) in turn, as above.
using SameOutput = std::function<bool(const std::string& fast, const std::string& plain)>;

PairedRuns paired_commands(const std::vector<std::string>& fast_command, const std::vector<std::string>& plain_command,
                           const std::string& datadir, const fs::path& work,
                           const SameOutput& same = [](const std::string& a, const std::string& b) { return a == b; }) {
  const std::string fast_out = (work / "paired-fast.out").string(), plain_out = (work / "paired-plain.out").string();
  std::vector<double> fast, plain, ratios;
  PairedRuns result;
  run_program(fast_command, datadir, fast_out);  // the files into the page cache
  for (int k = 0; k < repeats; ++k) {
    fast.push_back(run_program(fast_command, datadir, fast_out).first);
    plain.push_back(run_program(plain_command, datadir, plain_out).first);
    ratios.push_back(plain.back() / fast.back());
    if (!same(read_file_bytes(fast_out).value_or(""), read_file_bytes(plain_out).value_or(""))) result.same_output = false;
  }
  result.fast = median_of(fast);
  result.plain = median_of(plain);
  result.ratio = median_of(ratios);
  return result;
}

PairedRuns paired_runs(const std::string& fast_binary, const std::string& plain_binary,
                       const std::vector<std::string>& files, const std::string& datadir, const fs::path& work) {
  auto args_of = [&](const std::string& binary) {
    std::vector<std::string> args{binary};
    args.insert(args.end(), files.begin(), files.end());
    return args;
  };
  return paired_commands(args_of(fast_binary), args_of(plain_binary), datadir, work);
}

// Complexes and models: pairscore-interface against pairscore on the same
// complexes, and every model of generated multi-model files in one process
// (the time per model must not grow with the number of models).
void complexes_and_models(const fs::path& structures, const fs::path& work) {
  std::printf("\n");
  const fs::path complexes = structures / "complexes";
  if (fs::is_directory(complexes)) {
    std::vector<std::string> interface{"build/pairscore-interface"}, plain{"build/pairscore"};
    for (const std::string& file : bench::files_in(complexes)) {
      interface.push_back(file);
      plain.push_back(file);
    }
    const PairedRuns runs = paired_commands(plain, interface, "data", work);
    std::printf("%-52s pairscore %6.1f ms   interface %6.1f ms   interface/pairscore %5.2f (paired)\n",
                ("complexes/ (" + std::to_string(interface.size() - 1) + "), one process").c_str(), runs.fast * 1e3,
                runs.plain * 1e3, runs.ratio);
  } else {
    std::printf("%-52s skipped: %s not found\n", "complexes", complexes.string().c_str());
  }
  // Many chains in one file: 4AT1's four chains copied fifteen times, 45 A
  // apart on a grid, under 60 chain names; every pair of chains from one pass.
  const fs::path large = structures / "realworld" / "emboss-test__4at1.ent";
  if (fs::is_regular_file(large)) {
    const std::string ids = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::vector<std::string> atoms;
    std::string chains;
    std::ifstream in(large);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("ATOM", 0) == 0 && line.size() >= 54) {
        atoms.push_back(line);
        if (chains.find(line[21]) == std::string::npos) chains += line[21];
      }
    const fs::path many = work / "many_chains.pdb";
    std::ofstream out(many);
    std::size_t name = 0;
    for (int copy = 0; copy < 15; ++copy)
      for (char chain : chains) {
        for (const std::string& line : atoms) {
          if (line[21] != chain) continue;
          char moved[20];
          std::snprintf(moved, sizeof moved, "%8.3f%8.3f", std::stod(line.substr(30, 8)) + 45.0 * (copy % 4),
                        std::stod(line.substr(38, 8)) + 45.0 * (copy / 4 % 4));
          out << line.substr(0, 21) << ids[name % ids.size()] << line.substr(22, 8) << moved << line.substr(46) << "\n";
        }
        out << "TER\n";
        ++name;
      }
    out.close();
    const PairedRuns runs =
        paired_commands({"build/pairscore", many.string()}, {"build/pairscore-interface", many.string()}, "data", work,
                        [](const std::string&, const std::string&) { return true; });
    std::printf("%-52s pairscore %6.1f ms   interface %6.1f ms   interface/pairscore %5.2f (paired)\n",
                ("many chains (" + std::to_string(name) + ", " + std::to_string(15 * atoms.size()) + " atoms)").c_str(),
                runs.fast * 1e3, runs.plain * 1e3, runs.ratio);
  }
  // One model of about 25 residues (200 atoms), repeated with its model number.
  const std::string model = bench::synthetic_pdb(200, 7);
  for (int count : {1000, 10000}) {
    const fs::path file = work / ("models_" + std::to_string(count) + ".pdb");
    std::ofstream out(file);
    for (int m = 1; m <= count; ++m) out << "MODEL     " << m << "\n" << model << "ENDMDL\n";
    out.close();
    for (const char* tool : {"build/pairscore-table", "build/pairscore-interface"}) {
      std::vector<double> times;
      for (int k = 0; k < std::max(1, repeats / 2); ++k)
        times.push_back(run_program({tool, "--models", "all", file.string()}, "data", (work / "models.out").string()).first);
      const double seconds = median_of(times);
      std::printf("%-52s %8.1f ms   %6.1f us a model (%.1f MB)\n",
                  (std::string(fs::path(tool).filename()) + " --models all, " + std::to_string(count) + " models").c_str(),
                  seconds * 1e3, seconds / count * 1e6, static_cast<double>(fs::file_size(file)) / 1e6);
    }
  }
}

// The shipped potentials against the refined one: pairscore on full-atom
// server models (or the examples, without the shared sets), whole processes
// paired, each potential's own output of course differing.
void potentials_against_refined(const fs::path& structures, const fs::path& work) {
  std::vector<std::string> files;
  std::string what = "server models";
  const fs::path models = structures / "models-casp12";
  if (fs::is_directory(models)) {
    for (const std::string& file : bench::files_in(models))
      if (fs::path(file).extension() == ".pdb") files.push_back(file);
  } else {
    what = "examples";
    files = bench::files_in("examples");
  }
  const SameOutput any = [](const std::string&, const std::string&) { return true; };
  for (const char* dir : {"data", "data/ranking"}) {
    std::vector<std::string> potential{"/usr/bin/env", std::string("DATADIR=") + dir, "build/pairscore"},
        refined{"/usr/bin/env", "DATADIR=data/refined", "build/pairscore"};
    potential.insert(potential.end(), files.begin(), files.end());
    refined.insert(refined.end(), files.begin(), files.end());
    const PairedRuns runs = paired_commands(potential, refined, "data", work, any);
    std::printf("%-52s %-13s %8.1f ms   refined %8.1f ms   /refined %5.2f (paired)\n",
                (what + " (" + std::to_string(files.size()) + " files), one process").c_str(), dir, runs.fast * 1e3,
                runs.plain * 1e3, 1 / runs.ratio);
  }
}

// The second word of each line: the totals of pairscore's output.
std::vector<std::string> totals_of(const std::string& output) {
  std::vector<std::string> totals;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    const std::size_t space = line.rfind(' ');
    totals.push_back(space == std::string::npos ? line : line.substr(space + 1));
    start = end + 1;
  }
  return totals;
}

// mmCIF against PDB text: the same atoms in both forms, plain and gzipped,
// scored by pairscore in one process, the two forms in turn. The PDB records
// are cut to 78 columns (the converter refuses some charge columns), and the
// mmCIF is written by the tests' converter, gemmi's writer.
void mmcif_against_pdb(const fs::path& large, const std::vector<std::string>& small, const fs::path& work) {
  const std::string converter = "build/pdb-to-mmcif";
  if (!fs::exists(converter)) {
    std::printf("%-52s skipped: %s not built\n", "mmCIF against PDB text", converter.c_str());
    return;
  }
  const fs::path forms = work / "forms";
  fs::create_directories(forms);
  // The four forms of a file: NAME.pdb, NAME.pdb.gz, NAME.cif, NAME.cif.gz.
  auto write_forms = [&](const std::string& source) {
    const std::string base = (forms / fs::path(source).filename()).string();
    std::ifstream in(source);
    std::ofstream out(base + ".pdb");
    for (std::string line; std::getline(in, line);) {
      if ((line.rfind("ATOM  ", 0) == 0 || line.rfind("HETATM", 0) == 0) && line.size() > 78) line.resize(78);
      out << line << '\n';
    }
    out.close();
    run_program({converter, base + ".pdb", base + ".cif"}, "data", (work / "convert.out").string());
    for (const char* form : {".pdb", ".cif"})
      run_program({"/bin/gzip", "-c", "-n", base + form}, "data", base + form + ".gz");
    return base;
  };
  auto same_totals = [](const std::string& a, const std::string& b) { return totals_of(a) == totals_of(b); };
  auto compare = [&](const std::string& what, const std::vector<std::string>& bases) {
    for (const std::string suffix : {"", ".gz"}) {
      std::vector<std::string> cif{"build/pairscore"}, pdb{"build/pairscore"};
      for (const std::string& base : bases) {
        cif.push_back(base + ".cif" + suffix);
        pdb.push_back(base + ".pdb" + suffix);
      }
      const PairedRuns runs = paired_commands(cif, pdb, "data", work, same_totals);
      std::printf("%-52s mmCIF %8.3f ms   PDB %8.3f ms   mmCIF/PDB %5.2f (paired)%s\n",
                  (what + (suffix[0] ? ", gzipped" : "")).c_str(), runs.fast * 1e3, runs.plain * 1e3,
                  1 / runs.ratio, runs.same_output ? "" : "   TOTALS DIFFER");
    }
  };
  compare("4AT1 as mmCIF, 50 copies, one process", std::vector<std::string>(50, write_forms(large.string())));
  std::vector<std::string> distinct, batch;
  for (const std::string& file : small) distinct.push_back(write_forms(file));
  while (!distinct.empty() && batch.size() < 400) batch.insert(batch.end(), distinct.begin(), distinct.end());
  compare("small structures as mmCIF (" + std::to_string(batch.size()) + " files)", batch);
}

// The floors of the pair loop's parts that no design of the search changes,
// per pair scored, on the same structures: every pair's distance tested with
// no search at all (the process's distance kernel over all later atoms, its
// hits kept); the bins of the hits from the double square root (the portable
// kernel) and by the process's cell kernel; and the known entries gathered a
// kind of atom at a time (each row of the table read while it is in the
// cache), added plainly.
void pair_loop_parts(const std::vector<Structure>& structures, const std::vector<std::vector<int>>& cells,
                     const std::vector<std::vector<int>>& starts, const std::vector<std::vector<int>>& rows,
                     const ScoringTables& tables, std::size_t pairs) {
  const PairSearchKernels kernels = pair_search_kernels(processor().kernels);
  volatile double sink = 0;
  std::vector<int> hit_atom;
  std::vector<double> hit_d2, all_d2;
  std::vector<std::vector<double>> x(structures.size()), y(structures.size()), z(structures.size());
  std::vector<std::vector<int>> tags(structures.size());
  for (std::size_t k = 0; k < structures.size(); ++k) {
    const Structure& s = structures[k];
    for (int a = 0; a < s.natoms; ++a) {
      x[k].push_back(s.atom_xyz[a][0]);
      y[k].push_back(s.atom_xyz[a][1]);
      z[k].push_back(s.atom_xyz[a][2]);
      tags[k].push_back(a);
    }
    for (std::vector<double>* axis : {&x[k], &y[k], &z[k]}) axis->resize(axis->size() + 16, 0.0);
    tags[k].resize(tags[k].size() + 16, 0);
  }
  const double cutoff_squared = tables.form.max_distance * tables.form.max_distance;
  auto all_pairs = [&](bool keep) {
    for (std::size_t k = 0; k < structures.size(); ++k) {
      const int n = structures[k].natoms;
      hit_atom.resize(static_cast<std::size_t>(n) + 16);
      hit_d2.resize(static_cast<std::size_t>(n) + 16);
      for (int i = 0; i < n; ++i) {
        const int lo = i + 1, hi = n;
        const int hits = kernels.hits(x[k].data(), y[k].data(), z[k].data(), tags[k].data(), &lo, &hi, 1, x[k][i],
                                      y[k][i], z[k][i], cutoff_squared, hit_atom.data(), hit_d2.data());
        if (keep) all_d2.insert(all_d2.end(), hit_d2.begin(), hit_d2.begin() + hits);
        sink = sink + hits;
      }
    }
  };
  all_pairs(true);
  const double brute_force = median_seconds([&] { all_pairs(false); }, repeats);
  // The bins of every pair within the cutoff, 4,096 at a time.
  const std::size_t all = all_d2.size();
  all_d2.resize(all + 16, 0.0);
  std::vector<int> columns(all + 16, 0), out(all + 16);
  auto bins_by = [&](decltype(kernels.cells) cells_of) {
    return median_seconds([&] {
      for (std::size_t h = 0; h < all; h += 4096)
        cells_of(all_d2.data() + h, static_cast<int>(std::min<std::size_t>(4096, all - h)), columns.data() + h, 0,
                 out.data() + h);
      sink = sink + out[all / 2];
    }, repeats);
  };
  const double double_bins = bins_by(portable_cells), kernel_bins = bins_by(kernels.cells);
  const float* energy = tables.energies.values.data();
  std::vector<int> order;
  const double grouped = median_seconds([&] {
    for (std::size_t k = 0; k < structures.size(); ++k) {
      order.resize(starts[k].size() - 1);
      for (std::size_t a = 0; a < order.size(); ++a) order[a] = static_cast<int>(a);
      std::sort(order.begin(), order.end(), [&](int a, int b) { return rows[k][a] < rows[k][b]; });
      double total = 0;
      for (int a : order)
        for (int h = starts[k][a]; h < starts[k][a + 1]; ++h) total += static_cast<double>(energy[cells[k][h]]);
      sink = sink + total;
    }
  }, repeats);
  std::printf("%-52s all pairs tested %.2f ns, bins by double root %.2f ns, by the cell kernel %.2f ns, "
              "gather kind by kind %.2f ns a pair\n",
              "  floors of the parts", brute_force * 1e9 / static_cast<double>(pairs),
              double_bins * 1e9 / static_cast<double>(all), kernel_bins * 1e9 / static_cast<double>(all),
              grouped * 1e9 / static_cast<double>(pairs));
}

// How far the scorer is from the floor of its pair loop, per pair: for the
// same structures, the search alone (every pair's table cell found), the
// floor (the entries of the already-known cells gathered and added in pair
// order, plainly and by the scorer's exact ordered sum), and the scorer; then
// the floors of the parts (pair_loop_parts).
void pair_loop_floor(const std::string& what, const std::vector<std::string>& files, const ScoringTables& tables) {
  StructureReader reader;
  std::vector<Structure> structures(files.size());
  for (std::size_t k = 0; k < files.size(); ++k) reader.read_file(files[k], structures[k]);
  std::vector<std::vector<int>> rows(files.size()), columns(files.size());
  std::vector<std::vector<int>> cells(files.size()), starts(files.size());
  PairSearch search;
  const PairRule rule{tables.form.min_separation, tables.form.max_distance};
  std::size_t pairs = 0;
  for (std::size_t k = 0; k < files.size(); ++k) {
    const Structure& s = structures[k];
    for (int a = 0; a < s.natoms; ++a) {
      const int kind = tables.kinds.kind_of_type[s.atom_type[a]];
      rows[k].push_back(static_cast<int>(tables.energies.offset(kind, 0, 0)));
      columns[k].push_back(static_cast<int>(tables.energies.offset(0, kind, 0)));
    }
    starts[k].assign(static_cast<std::size_t>(s.natoms) + 1, -1);
    search.for_each_atom_cells(s, rule, rows[k].data(), columns[k].data(), [&](int i, int count, const int* c) {
      starts[k][static_cast<std::size_t>(i)] = static_cast<int>(cells[k].size());
      cells[k].insert(cells[k].end(), c, c + count);
    });
    // Atoms the search leaves out (no finite coordinates) have no pairs.
    starts[k].back() = static_cast<int>(cells[k].size());
    for (std::size_t a = static_cast<std::size_t>(s.natoms); a-- > 0;)
      if (starts[k][a] < 0) starts[k][a] = starts[k][a + 1];
    pairs += cells[k].size();
  }
  const float* energy = tables.energies.values.data();
  volatile double sink = 0;
  const double search_only = median_seconds([&] {
    for (std::size_t k = 0; k < files.size(); ++k)
      search.for_each_atom_cells(structures[k], rule, rows[k].data(), columns[k].data(),
                                 [&](int, int count, const int*) { sink = sink + count; });
  }, repeats);
  const double plain_floor = median_seconds([&] {
    for (std::size_t k = 0; k < files.size(); ++k) {
      double total = 0;
      for (int c : cells[k]) total += static_cast<double>(energy[c]);
      sink = sink + total;
    }
  }, repeats);
  std::vector<float> entries;
  const double exact_floor = median_seconds([&] {
    for (std::size_t k = 0; k < files.size(); ++k) {
      entries.resize(cells[k].size());
      for (std::size_t h = 0; h < cells[k].size(); ++h) entries[h] = energy[cells[k][h]];
      OrderedSum total;
      for (std::size_t h = 0; h < entries.size(); h += 1024)
        total.add(entries.data() + h, static_cast<int>(std::min<std::size_t>(1024, entries.size() - h)));
      sink = sink + total.value();
    }
  }, repeats);
  Scorer scorer;
  const double scoring = median_seconds([&] {
    for (const Structure& s : structures) sink = sink + scorer.score(s, tables);
  }, repeats);
  const double per_pair = 1e9 / static_cast<double>(pairs);
  std::printf("%-52s %.2f M pairs: search %.2f ns, floor %.2f ns (ordered sum %.2f ns), scorer %.2f ns a pair\n",
              what.c_str(), static_cast<double>(pairs) / 1e6, search_only * per_pair, plain_floor * per_pair,
              exact_floor * per_pair, scoring * per_pair);
  pair_loop_parts(structures, cells, starts, rows, tables, pairs);
}

// pairscore-table on 1, 2, 4 and 8 threads (as far as the processors go) over
// 10,000 small real structures (the sets repeated), every processor allowed:
// the tables must be identical; the throughput against one thread.
void table_threads(const fs::path& structures, const std::vector<std::string>& small,
                   const std::vector<std::string>& decoys, const fs::path& work) {
  std::vector<std::string> set = small;
  set.insert(set.end(), decoys.begin(), decoys.end());
  for (const std::string& file : bench::files_in(structures / "models-casp12"))
    if (fs::path(file).extension() == ".pdb") set.push_back(file);
  const fs::path list = work / "threads.list";
  {
    std::ofstream out(list);
    for (std::size_t k = 0; k < 10000; ++k) out << set[k % set.size()] << "\n";
  }
  cpu_set_t pinned, every;
  sched_getaffinity(0, sizeof pinned, &pinned);
  CPU_ZERO(&every);
  const int processors = static_cast<int>(std::thread::hardware_concurrency());
  for (int cpu = 0; cpu < processors; ++cpu) CPU_SET(cpu, &every);
  sched_setaffinity(0, sizeof every, &every);
  std::vector<int> counts;
  for (int n : {1, 2, 4, 8})
    if (n <= processors) counts.push_back(n);
  std::vector<std::vector<double>> times(counts.size());
  std::string first_table;
  bool same = true;
  // The files into the page cache first.
  run_program({"build/pairscore-table", "-j", std::to_string(counts.back()), "-l", list.string()}, "data",
              (work / "threads.out").string());
  for (int round = 0; round < std::max(3, repeats / 2); ++round)
    for (std::size_t c = 0; c < counts.size(); ++c) {
      const std::string out = (work / "threads.out").string();
      times[c].push_back(run_program({"build/pairscore-table", "-j", std::to_string(counts[c]), "-l", list.string()},
                                     "data", out).first);
      const std::string table = read_file_bytes(out).value_or("");
      if (first_table.empty()) first_table = table;
      same = same && table == first_table;
    }
  sched_setaffinity(0, sizeof pinned, &pinned);
  for (std::size_t c = 0; c < counts.size(); ++c) {
    std::vector<double> speedups;
    for (std::size_t r = 0; r < times[c].size(); ++r) speedups.push_back(times[0][r] / times[c][r]);
    const double speedup = median_of(speedups);
    std::printf("%-52s %8.1f ms   %6.0f files/s   %5.2f x one thread (%.2f N)\n",
                ("pairscore-table -j " + std::to_string(counts[c]) + ", 10,000 small structures").c_str(),
                median_of(times[c]) * 1e3, 10000 / median_of(times[c]), speedup, speedup / counts[c]);
  }
  if (!same) std::printf("%-52s THE TABLES DIFFER\n", "pairscore-table -j N");
}

void report_paired(const std::string& what, const PairedRuns& runs) {
  std::printf("%-52s fast %10.3f ms   plain %10.3f ms   plain/fast %6.1f (paired)\n", what.c_str(), runs.fast * 1e3,
              runs.plain * 1e3, runs.ratio);
}

struct Tables {
  KindMapTable kinds;
  PairPotentialTable potential;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--peak-of") == 0) return peak_of_main(argc, argv);
  bool skip_plain_100k = false;
  int cpu = sched_getcpu();
  fs::path structures = "../shared/structures";
  std::string only;  // one section: start-up, synthetic, complexes, potentials, real, baseline, threads, floor or mmcif
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--structures") == 0 && k + 1 < argc) structures = argv[++k];
    if (std::strcmp(argv[k], "--repeat") == 0 && k + 1 < argc) repeats = std::max(1, std::atoi(argv[++k]));
    if (std::strcmp(argv[k], "--skip-plain-100k") == 0) skip_plain_100k = true;
    if (std::strcmp(argv[k], "--cpu") == 0 && k + 1 < argc) cpu = std::atoi(argv[++k]);
    if (std::strcmp(argv[k], "--only") == 0 && k + 1 < argc) only = argv[++k];
  }
  auto wants = [&](const char* section) { return only.empty() || only == section; };
  // Inherited by the programs it runs.
  cpu_set_t one_cpu;
  CPU_ZERO(&one_cpu);
  CPU_SET(cpu, &one_cpu);
  if (sched_setaffinity(0, sizeof one_cpu, &one_cpu) != 0) {
    std::perror("pairscore-bench: cannot run on the chosen processor");
    return 1;
  }
  const fs::path work = fs::temp_directory_path() / ("pairscore-bench-" + std::to_string(getpid()));
  fs::create_directories(work / "synthetic167");
  fs::create_directories(work / "batch");
  std::printf("pairscore-bench: median of %d runs, all on processor %d, %s kernels (PAIRSCORE_KERNELS=portable\n"
              "or =avx2 in the environment forces fewer, for this program and the ones it runs)\n\n",
              repeats, cpu, kernel_set_name(processor().kernels));

  // Start-up: the kind map, the counts and the energies.
  Tables bundled;
  try {
    bundled.kinds = read_kind_map("data/amino.dat");
  } catch (const PotentialError& error) {
    std::fprintf(stderr, "%s (run from the repository root)\n", error.what());
    return 1;
  }
  std::string synthetic = bench::synthetic_counts(MaxKinds, 1);
  std::ofstream(work / "synthetic167" / "kivex.1") << synthetic;
  fs::copy_file("data/amino.dat", work / "synthetic167" / "amino.dat");
  // Start-up as a user sees it: the program run with no files.
  const std::string fast_binary = "build/pairscore", plain_binary = "build/pairscore-plain";
  // Whole processes read the potential as the build installs it: with its compiled table (the plain
  // reference reads the same directory's text).
  const std::string installed = "build/potentials";
  // The bundled potential as the build installs it, with its compiled table, and as text alone.
  std::vector<std::pair<std::string, std::string>> potentials{
      {"bundled potential, compiled", "build/potentials"},
      {"bundled potential, text", "data"},
      {"synthetic 167-kind counts, text", (work / "synthetic167").string()}};
  if (!wants("start-up")) potentials.clear();
  for (const auto& [label, dir] : potentials) {
    const double megabytes = static_cast<double>(fs::file_size(dir + "/kivex.1")) / 1e6;
    char what[100];
    std::snprintf(what, sizeof what, "start-up, %s (%.1f MB)", label.c_str(), megabytes);
    report_paired(what, paired_runs(fast_binary, plain_binary, {}, dir, work));
  }
  if (wants("start-up")) {
    const double floor = bench::startup_floor("data", repeats);
    std::vector<double> process;
    for (int k = 0; k < repeats; ++k) process.push_back(run_program({fast_binary}, "data", (work / "start.out").string()).first);
    std::printf("%-52s floor %8.3f ms   process %6.3f ms   process/floor %5.2f\n", "start-up as a process", floor * 1e3,
                median_of(process) * 1e3, median_of(process) / floor);
  }
  {
    auto bytes = read_file_bytes("data/kivex.1");
    PairCountTable counts;
    parse_pair_counts(*bytes, "data/kivex.1", bundled.kinds.nkind, counts);
    build_pair_potential(counts, true, bundled.potential);
  }
  std::printf("\n");

  // One structure, read and scored.
  double per_atom_5k = 0, per_atom_100k = 0;
  // One reader and one scorer for all sizes, as a program keeps them for all its files.
  StructureReader reader;
  Scorer scorer;
  for (int natoms : wants("synthetic") ? std::vector<int>{1000, 5000, 20000, 100000} : std::vector<int>{}) {
    const fs::path file = work / ("synthetic_" + std::to_string(natoms) + ".pdb");
    std::ofstream(file) << bench::synthetic_pdb(natoms, static_cast<std::uint64_t>(natoms));
    Structure s;
    double fast_total = 0, plain_total = 0;
    double fast = median_seconds(
        [&] {
          reader.read_file(file.string(), s);
          fast_total = scorer.score(s, {bundled.kinds, bundled.potential});
        },
        repeats);
    double plain = 0;
    if (natoms == 100000 && skip_plain_100k) {
      plain = 0;
    } else {
      plain = median_seconds(
          [&] {
            plain::read_structure(file.string(), s);
            plain_total = plain::score(s, bundled.kinds, bundled.potential, 0);
          },
          natoms >= 20000 ? 1 : repeats);
      if (std::memcmp(&fast_total, &plain_total, sizeof fast_total) != 0) {
        std::fprintf(stderr, "totals differ at %d atoms: %.17g %.17g\n", natoms, fast_total, plain_total);
        return 1;
      }
    }
    char what[100];
    std::snprintf(what, sizeof what, "read and score, %d atoms (%d stored)", natoms, s.natoms);
    report(what, fast, plain);
    const double per_atom = fast / s.natoms;
    if (natoms == 5000) per_atom_5k = per_atom;
    if (natoms == 100000) per_atom_100k = per_atom;
  }
  const std::string self = fs::canonical("/proc/self/exe").string();
  if (wants("synthetic")) {
    std::printf("%-52s %.3f us at 5,000 atoms, %.3f us at 100,000: ratio %.2f\n", "time per atom",
                per_atom_5k * 1e6, per_atom_100k * 1e6, per_atom_100k / per_atom_5k);
    std::printf("\n");

    // Whole program: a batch of decoy-sized structures, and peak memory.
    std::vector<std::string> files;
    for (int k = 0; k < 1000; ++k) {
      const fs::path file = work / "batch" / ("decoy_" + std::to_string(k) + ".pdb");
      std::ofstream(file) << bench::synthetic_pdb(1200, 1000 + k);
      files.push_back(file.string());
    }
    const PairedRuns batch = paired_runs(fast_binary, plain_binary, files, installed, work);
    if (!batch.same_output) {
      std::fprintf(stderr, "batch outputs differ\n");
      return 1;
    }
    report_paired("batch of 1,000 structures of 150 residues", batch);
    for (int natoms : {5000, 100000}) {
      const std::string file = (work / ("synthetic_" + std::to_string(natoms) + ".pdb")).string();
      std::printf("%-52s %.1f MB\n", ("peak memory, pairscore on " + std::to_string(natoms) + " atoms").c_str(),
                  peak_memory_of(self, {fast_binary, file}, "data", work) / 1024.0);
    }
    std::printf("%-52s %.1f MB\n", "peak memory, pairscore start-up, 167-kind counts",
                peak_memory_of(self, {fast_binary}, (work / "synthetic167").string(), work) / 1024.0);
    std::printf("\n");
  }
  if (wants("complexes")) {
    complexes_and_models(structures, work);
    std::printf("\n");
  }
  if (wants("potentials")) {
    potentials_against_refined(structures, work);
    std::printf("\n");
  }

  // Whole processes on real structures, start-up included, paired run by run.
  const fs::path large = structures / "realworld" / "emboss-test__4at1.ent";
  if (!fs::is_directory(structures) || !fs::is_regular_file(large)) {
    std::printf("%-52s skipped: %s not found\n", "real structures and mmCIF", structures.string().c_str());
    fs::remove_all(work);
    return 0;
  }
  bool outputs_agree = true;
  auto paired = [&](const std::string& what, const std::vector<std::string>& files) {
    const PairedRuns runs = paired_runs(fast_binary, plain_binary, files, installed, work);
    outputs_agree = outputs_agree && runs.same_output;
    report_paired(what, runs);
  };
  if (wants("real")) paired("4AT1 (7,102 atoms), one process", {large.string()});
  // The small structures of the training set: at most 100 residues read.
  std::vector<std::string> small;
  for (const std::string& file : bench::files_in(structures / "train")) {
    Structure s;
    if (reader.read_file(file, s).ok() && s.nresidues <= 100)
      small.push_back(file);
  }
  if (wants("real"))
    paired("train/, the " + std::to_string(small.size()) + " of at most 100 residues, one process", small);
  std::vector<std::string> decoys = bench::files_in(structures / "decoys-small");
  for (const std::string& file : bench::files_in("examples")) {
    const std::string name = fs::path(file).filename().string();
    if (name.rfind("decoy", 0) == 0 || name == "native.pdb") decoys.push_back(file);
  }
  // A batch as a ranking run has it: several hundred small structures in one process.
  std::vector<std::string> batch;
  while (batch.size() < 600) {
    batch.insert(batch.end(), small.begin(), small.end());
    batch.insert(batch.end(), decoys.begin(), decoys.end());
  }
  if (wants("baseline")) {
    std::printf("\n");
    outputs_agree = bench::plain_against_literal("data", {{"4AT1", {large.string()}},
                                                          {"decoys (" + std::to_string(decoys.size()) + ")", decoys},
                                                          {"batch of " + std::to_string(batch.size()), batch}},
                                                 repeats) &&
                    outputs_agree;
  }
  if (wants("threads")) {
    std::printf("\n");
    table_threads(structures, small, decoys, work);
  }
  if (wants("real")) {
    paired("decoys-small/ and bundled decoys (" + std::to_string(decoys.size()) + "), one process", decoys);
    paired("batch of " + std::to_string(batch.size()) + " (train/ small and decoys, repeated), one process", batch);
    std::printf("%-52s %.1f MB\n", "peak memory, pairscore on 4AT1",
                peak_memory_of(self, {fast_binary, large.string()}, "data", work) / 1024.0);
  }
  if (wants("floor")) {
    std::printf("\n");
    const Potential shipped = Potential::load_directory("data", true, Log::quiet());
    pair_loop_floor("4AT1", {large.string()}, shipped.tables());
    std::vector<std::string> batch = small;
    batch.insert(batch.end(), decoys.begin(), decoys.end());
    pair_loop_floor("train/ small and decoys (" + std::to_string(batch.size()) + ")", batch, shipped.tables());
  }
  if (wants("mmcif")) {
    std::vector<std::string> batch = small;
    batch.insert(batch.end(), decoys.begin(), decoys.end());
    std::printf("\n");
    mmcif_against_pdb(large, batch, work);
  }
  fs::remove_all(work);
  if (!outputs_agree) {
    std::fprintf(stderr, "pairscore and the plain reference wrote different lines for the real structures\n");
    return 1;
  }
  return 0;
}
