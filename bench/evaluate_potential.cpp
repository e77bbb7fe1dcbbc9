// evaluate-potential: how well potentials of different forms, with and
// without residue-level terms, tell native structures from decoys and rank
// models: on decoys the project makes itself, on the server models of a
// blind prediction round, and on a decoy set.
//
//   evaluate-potential [--train DIR] [--models DIR] [--decoys DIR] [--kinds MAP] [--folds K]
//                      [--natives N] [--templates T] [--stride S] [--form S,D,L]... [--threads N]
//
// 1. Server models (--models DIR, default ../shared/structures/models-casp12
//    when it is there: natives, models and labels.tsv), scored with the
//    counts of the whole training set. For every form and every set of terms,
//    the terms' weights are chosen by cross-validation over the targets: each
//    target's figures come from the weights fitted on the other targets (see
//    term_weights.h). Reported per target and in the mean: the natives below
//    all their models, the mean Z-score of the native among its models,
//    Spearman's rho of energy against TM-score (negated: higher is better),
//    and the TM-score and GDT-TS lost by taking the lowest energy's model; and
//    the weights fitted on all targets.
// 2. Gapless threading, cross-validated. The training structures (sorted by
//    name) are dealt into K folds; each fold's counts are those of the other
//    folds (pair counts add up, so they are the whole set's minus the fold's),
//    and a native is scored only with the counts of the folds it is not in.
//    Natives are chains of 40 to 160 residues, at most one per structure, N
//    of them spread over the set. Each native's sequence is threaded without
//    gaps onto every S-th window of the same length of T template chains (of
//    at least 40 residues, spread over the set), except itself and chains
//    homologous to it; native and decoys
//    alike carry the backbone N, CA, C, O and a CB placed from it with ideal
//    geometry. Reported per form and set of terms (weighted as fitted on all
//    server targets, which are not threading's): the natives with a lower
//    energy than all their decoys, and the mean Z-score (mean decoy energy -
//    native energy) / sd of the decoy energies.
// 3. A decoy set (--decoys DIR holding native.pdb and decoys), scored with
//    the counts of the whole training set: the native's rank and Z-score.
//
// With --residues, only the per-residue measure of residue_measure.h: the
// shipped potentials of --data DIR (default data) on the server models.
//
// A total is combined from its parts (the pair table's, and each term's with
// weight 1, times the term's weight), which a potential whose weights are
// folded into its single-precision tables gives to within the rounding of
// those tables. The forms are the classic one and the refined one (3, 12, 1)
// unless --form names others (minimum separation, cut-off, pseudocount;
// "1,15,0" is the classic form). Run from the repository root after building.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "folder_files.h"
#include "training_inputs.h"
#include "arguments.h"
#include "form_option.h"
#include "residue_measure.h"
#include "server_models.h"
#include "term_weights.h"
#include "pairscore/io/file_bytes.h"
#include "pairscore/potential/kind_map.h"
#include "pairscore/potential/pair_potential.h"
#include "pairscore/potential/potential.h"
#include "pairscore/scoring/pair_counter.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/scoring/term_counter.h"
#include "pairscore/structure/structure_reader.h"

namespace fs = std::filesystem;
using namespace pairscore;

namespace {

using Vec = std::array<double, 3>;

struct BackboneResidue {
  std::string name;
  Vec n, ca, c, o;
};

// A chain's residues with the four backbone atoms, in file order.
struct Chain {
  std::size_t file;  // index of its structure in the training set
  std::vector<BackboneResidue> residues;
  std::string sequence;  // one letter per residue, for the homology test
};

Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// CB from ideal tetrahedral geometry around CA.
Vec placed_cb(const BackboneResidue& r) {
  Vec b = sub(r.ca, r.n), c = sub(r.c, r.ca), a = cross(b, c);
  Vec cb;
  for (int k = 0; k < 3; ++k) cb[k] = -0.58273431 * a[k] + 0.56802827 * b[k] - 0.54067466 * c[k] + r.ca[k];
  return cb;
}

char letter_of(const std::string& name) {
  static const std::map<std::string, char> letters = {
      {"ALA", 'A'}, {"CYS", 'C'}, {"ASP", 'D'}, {"GLU", 'E'}, {"PHE", 'F'}, {"GLY", 'G'}, {"HIS", 'H'},
      {"ILE", 'I'}, {"LYS", 'K'}, {"LEU", 'L'}, {"MET", 'M'}, {"ASN", 'N'}, {"PRO", 'P'}, {"GLN", 'Q'},
      {"ARG", 'R'}, {"SER", 'S'}, {"THR", 'T'}, {"VAL", 'V'}, {"TRP", 'W'}, {"TYR", 'Y'}};
  const auto found = letters.find(name);
  return found == letters.end() ? 'X' : found->second;
}

// The chains of a structure: runs of residues with one chain identifier, of
// the residues of the standard table that have all four backbone atoms.
std::vector<Chain> chains_of(const Structure& s, std::size_t file) {
  std::vector<BackboneResidue> residues(static_cast<std::size_t>(s.nresidues));
  std::vector<unsigned> seen(static_cast<std::size_t>(s.nresidues), 0);
  for (int a = 0; a < s.natoms; ++a) {
    const auto r = static_cast<std::size_t>(s.atom_residue[a]);
    const std::string& name = s.atom_name[a];
    const unsigned bit = name == "N" ? 1 : name == "CA" ? 2 : name == "C" ? 4 : name == "O" ? 8 : 0;
    Vec* slot = bit == 1 ? &residues[r].n : bit == 2 ? &residues[r].ca : bit == 4 ? &residues[r].c
              : bit == 8 ? &residues[r].o : nullptr;
    if (slot && !(seen[r] & bit)) {
      *slot = s.atom_xyz[a];
      seen[r] |= bit;
    }
  }
  std::vector<Chain> chains;
  const std::string* last_chain = nullptr;
  for (std::size_t r = 0; r < residues.size(); ++r) {
    const int index = find_residue(s.residue_name[r]);
    if (seen[r] != 15 || index < 0) continue;
    if (!last_chain || *last_chain != s.residue_chain[r]) chains.push_back(Chain{file, {}, {}});
    last_chain = &s.residue_chain[r];
    residues[r].name = std::string(ResidueNames[static_cast<std::size_t>(index)]);  // HSD and HSE as HIS
    chains.back().residues.push_back(residues[r]);
    chains.back().sequence += letter_of(residues[r].name);
  }
  return chains;
}

// The sequence on backbone residues [start, start + sequence.size()): N, CA,
// C, O and a placed CB (none for GLY), each residue of the chain one residue.
void thread(const std::vector<std::string>& sequence, const std::vector<BackboneResidue>& backbone,
            std::size_t start, Structure& s) {
  s.clear();
  for (std::size_t k = 0; k < sequence.size(); ++k) {
    const BackboneResidue& r = backbone[start + k];
    const std::string& name = sequence[k];
    s.add_residue(name, "A");
    s.add_atom(lookup_atom_type(name, "N"), "N", r.n);
    s.add_atom(lookup_atom_type(name, "CA"), "CA", r.ca);
    s.add_atom(lookup_atom_type(name, "C"), "C", r.c);
    s.add_atom(lookup_atom_type(name, "O"), "O", r.o);
    if (name != "GLY") s.add_atom(lookup_atom_type(name, "CB"), "CB", placed_cb(r));
  }
}

// The three-residue words of a sequence.
std::set<std::string> words_of(const std::string& sequence) {
  std::set<std::string> words;
  for (std::size_t k = 0; k + 3 <= sequence.size(); ++k) words.insert(sequence.substr(k, 3));
  return words;
}

// Homologous enough that its windows could be near-native: a tenth of the
// native's three-residue words among the other chain's words, or 30%
// identity along some diagonal of the two sequences (over the shorter one).
bool homologous(const std::string& a, const std::string& b, const std::set<std::string>& words_of_b) {
  int shared = 0;
  for (std::size_t k = 0; k + 3 <= a.size(); ++k) shared += words_of_b.count(a.substr(k, 3)) > 0;
  if (a.size() >= 3 && shared >= 0.1 * static_cast<double>(a.size() - 2)) return true;
  const int shorter = static_cast<int>(std::min(a.size(), b.size()));
  for (int offset = -static_cast<int>(a.size()) + 1; offset < static_cast<int>(b.size()); ++offset) {
    int same = 0;
    for (int i = std::max(0, -offset); i < static_cast<int>(a.size()) && i + offset < static_cast<int>(b.size()); ++i)
      same += a[static_cast<std::size_t>(i)] == b[static_cast<std::size_t>(i + offset)];
    if (same >= 0.3 * shorter) return true;
  }
  return false;
}

struct Ranking {
  int rank = 1;  // 1 + the decoys with a strictly lower energy
  double z = 0;
};

Ranking rank_native(double native, const std::vector<double>& decoys) {
  Ranking out;
  double mean = 0;
  for (double e : decoys) {
    mean += e;
    if (e < native) ++out.rank;
  }
  mean /= static_cast<double>(decoys.size());
  double var = 0;
  for (double e : decoys) var += (e - mean) * (e - mean);
  const double sd = std::sqrt(var / static_cast<double>(decoys.size()));
  out.z = sd > 0 ? (mean - native) / sd : 0;
  return out;
}


// The counts of every fold but one (all of them when `left_out` is -1), as doubles.
PairCountTable counts_without(const std::vector<PairCounter>& folds, int left_out) {
  PairCountTable table(folds.front().nkind());
  for (int f = 0; f < static_cast<int>(folds.size()); ++f) {
    if (f == left_out) continue;
    const PairCountTable counts = folds[static_cast<std::size_t>(f)].table();
    for (std::size_t k = 0; k < table.values.size(); ++k) table.values[k] += counts.values[k];
  }
  return table;
}

TermCounts term_counts_without(const std::vector<TermCounter>& folds, int left_out) {
  TermCounts counts;
  for (int f = 0; f < static_cast<int>(folds.size()); ++f)
    if (f != left_out) counts.add(folds[static_cast<std::size_t>(f)].counts());
  return counts;
}

// Every term with weight 1 and its default pseudocount.
PotentialForm with_unit_terms(PotentialForm form) {
  for (auto& term : form.terms) term.weight = 1;
  return form;
}

// A structure's total in parts, with the terms' energies of weight 1.
bench::Parts parts_of(Scorer& scorer, const Structure& s, const ScoringTables& tables) {
  const ScoreParts parts = scorer.score_parts(s, tables);
  return {parts.pair, parts.terms};
}

// The sets of terms: every subset of the three, the empty one first.
std::vector<std::array<bool, TermCount>> term_sets() {
  std::vector<std::array<bool, TermCount>> sets;
  for (int mask = 0; mask < (1 << TermCount); ++mask) {
    std::array<bool, TermCount> set{};
    for (int t = 0; t < TermCount; ++t) set[static_cast<std::size_t>(t)] = (mask >> t) & 1;
    sets.push_back(set);
  }
  return sets;
}

std::string set_name(const std::array<bool, TermCount>& set) {
  std::string name;
  for (int t = 0; t < TermCount; ++t) {
    if (!set[static_cast<std::size_t>(t)]) continue;
    if (!name.empty()) name += ',';
    name += TermNames[static_cast<std::size_t>(t)];
  }
  return name.empty() ? "no terms" : name;
}

std::string weights_text(const bench::Weights& w, const std::array<bool, TermCount>& set) {
  std::string text;
  char item[64];
  for (int t = 0; t < TermCount; ++t) {
    if (!set[static_cast<std::size_t>(t)]) continue;
    std::snprintf(item, sizeof item, "%s%s %g", text.empty() ? "" : ", ", TermNames[static_cast<std::size_t>(t)].data(),
                  w[static_cast<std::size_t>(t)]);
    text += item;
  }
  return text.empty() ? "-" : text;
}

// run(k) for k = 0..count-1, spread over `threads` threads.
template <typename Run>
void in_parallel(std::size_t count, int threads, Run&& run) {
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      for (std::size_t k = static_cast<std::size_t>(t); k < count; k += static_cast<std::size_t>(threads)) run(k);
    });
  for (std::thread& worker : workers) worker.join();
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string train_dir = "../shared/structures/train", decoys_dir, kinds_path = "data/amino.dat";
  std::string models_dir = "../shared/structures/models-casp12";
  int folds = 5, wanted_natives = 72, wanted_templates = 200, stride = 8;
  int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<PotentialForm> forms;
  bool residue_values = false;
  std::string data_dir = "data";
  bench::Arguments arguments(argc, argv, "evaluate-potential");
  for (std::string arg; arguments.next(arg);) {
    auto value = [&] { return arguments.value(); };
    if (arg == "--train") train_dir = value();
    else if (arg == "--decoys") decoys_dir = value();
    else if (arg == "--models") models_dir = value();
    else if (arg == "--residues") residue_values = true;
    else if (arg == "--data") data_dir = value();
    else if (arg == "--kinds") kinds_path = value();
    else if (arg == "--folds") folds = arguments.number(2);
    else if (arg == "--natives") wanted_natives = arguments.number(1);
    else if (arg == "--stride") stride = arguments.number(1);
    else if (arg == "--templates") wanted_templates = arguments.number(1);
    else if (arg == "--threads") threads = arguments.number(1);
    else if (arg == "--form") forms.push_back(bench::parse_form_option("evaluate-potential", value()));
    else {
      std::fprintf(stderr,
                   "usage: evaluate-potential [--train DIR] [--models DIR] [--decoys DIR] [--kinds MAP] [--folds K]\n"
                   "                          [--natives N] [--templates T] [--stride S] [--form S,D,L]... [--threads N]\n"
                   "       evaluate-potential --residues [--models DIR] [--data DIR]\n");
      return 1;
    }
  }
  if (residue_values) return bench::measure_residue_values(models_dir, data_dir);
  if (forms.empty()) forms = {PotentialForm{}, PotentialForm{3, 12, 1}};
  const std::optional<KindMapTable> kind_map = bench::training_kind_map("evaluate-potential", kinds_path, train_dir);
  if (!kind_map) return 1;
  const KindMapTable& kinds = *kind_map;

  // The training set, counted fold by fold for every separation the forms
  // use, and the terms' counts fold by fold.
  const std::vector<std::string> train = bench::files_in(train_dir);
  std::set<int> separations;
  for (const PotentialForm& form : forms) separations.insert(form.min_separation);
  std::map<int, std::vector<PairCounter>> fold_counts;
  for (int s : separations)
    for (int f = 0; f < folds; ++f) fold_counts[s].emplace_back(kinds, s);
  std::vector<TermCounter> fold_terms(static_cast<std::size_t>(folds));
  std::vector<Chain> chains;
  StructureReader reader;
  Structure structure;
  for (std::size_t file = 0; file < train.size(); ++file) {
    if (!reader.read_file(train[file], structure).ok()) continue;
    const std::size_t fold = file % static_cast<std::size_t>(folds);
    for (int s : separations) fold_counts[s][fold].add(structure);
    fold_terms[fold].add(structure);
    for (Chain& chain : chains_of(structure, file))
      if (chain.residues.size() >= 40) chains.push_back(std::move(chain));
  }

  // Natives: at most one chain of 40 to 160 residues per structure, spread over the set.
  std::vector<std::size_t> candidates;
  std::set<std::size_t> files_with_native;
  for (std::size_t c = 0; c < chains.size(); ++c)
    if (chains[c].residues.size() <= 160 && files_with_native.insert(chains[c].file).second) candidates.push_back(c);
  std::vector<std::size_t> natives;
  for (std::size_t k = 0; k < static_cast<std::size_t>(wanted_natives) && k < candidates.size(); ++k)
    natives.push_back(candidates[k * candidates.size() / std::min<std::size_t>(wanted_natives, candidates.size())]);
  std::vector<std::size_t> templates;
  const std::size_t template_count = std::min<std::size_t>(static_cast<std::size_t>(wanted_templates), chains.size());
  for (std::size_t k = 0; k < template_count; ++k) templates.push_back(k * chains.size() / template_count);
  std::printf("evaluate-potential: %zu training structures in %d folds; %zu natives (chains of 40-160 residues), "
              "%zu template chains, every %d-th window\n",
              train.size(), folds, natives.size(), templates.size(), stride);

  // The decoys of each native: its sequence on the windows of the other, unrelated chains.
  struct Target {
    std::size_t chain;
    std::vector<std::string> sequence;
    std::vector<std::pair<std::size_t, std::size_t>> windows;  // template chain, start
  };
  std::vector<Target> targets;
  std::size_t decoy_count = 0;
  std::vector<std::set<std::string>> words;
  for (const Chain& chain : chains) words.push_back(words_of(chain.sequence));
  for (std::size_t native : natives) {
    Target target{native, {}, {}};
    for (const BackboneResidue& r : chains[native].residues) target.sequence.push_back(r.name);
    const std::size_t length = target.sequence.size();
    for (std::size_t c : templates) {
      if (c == native || chains[c].residues.size() < length) continue;
      if (homologous(chains[native].sequence, chains[c].sequence, words[c])) continue;
      for (std::size_t start = 0; start + length <= chains[c].residues.size(); start += static_cast<std::size_t>(stride))
        target.windows.emplace_back(c, start);
    }
    decoy_count += target.windows.size();
    targets.push_back(std::move(target));
  }
  std::printf("%zu threading decoys\n", decoy_count);
  if (std::getenv("EVALUATE_COUNT_ONLY")) return 0;

  const std::vector<bench::ServerTarget> servers =
      fs::is_directory(models_dir) ? bench::read_server_models(models_dir) : std::vector<bench::ServerTarget>{};
  std::size_t server_models = 0;
  for (const bench::ServerTarget& t : servers) server_models += t.models.size();
  if (servers.empty())
    std::printf("no server models (%s); the terms are weighted 0\n", models_dir.c_str());
  else
    std::printf("%zu server targets (%s), %zu models; weights of the terms on a grid of 0 and 2.5-320, chosen by leaving "
                "one target out\n",
                servers.size(), models_dir.c_str(), server_models);
  const TermCounts all_terms = term_counts_without(fold_terms, -1);
  // Per form, the weights of all three terms fitted on every server target (for the decoy set).
  std::vector<bench::Weights> weights_of_all_terms(forms.size());

  for (std::size_t form_index = 0; form_index < forms.size(); ++form_index) {
    const PotentialForm& form = forms[form_index];
    const PotentialForm unit = with_unit_terms(form);
    // Server models: the whole set's counts.
    PairPotentialTable whole;
    build_pair_potential(counts_without(fold_counts[form.min_separation], -1), true, whole, form);
    const TermTables whole_terms = build_term_tables(all_terms, unit);
    std::vector<bench::TargetParts> server_parts(servers.size());
    in_parallel(servers.size(), threads, [&](std::size_t k) {
      StructureReader file_reader;
      Scorer scorer;
      Structure s;
      const ScoringTables tables{kinds, whole, unit, &whole_terms};
      if (file_reader.read_file(servers[k].native_path, s).ok()) server_parts[k].native = parts_of(scorer, s, tables);
      for (const bench::ServerModel& m : servers[k].models) {
        server_parts[k].models.push_back({});
        if (file_reader.read_file(m.path, s).ok()) server_parts[k].models.back() = parts_of(scorer, s, tables);
      }
    });
    // Threading: each fold's counts without it.
    std::vector<PairPotentialTable> energies(static_cast<std::size_t>(folds));
    std::vector<TermTables> fold_tables(static_cast<std::size_t>(folds));
    for (int f = 0; f < folds; ++f) {
      build_pair_potential(counts_without(fold_counts[form.min_separation], f), true,
                           energies[static_cast<std::size_t>(f)], form);
      fold_tables[static_cast<std::size_t>(f)] = build_term_tables(term_counts_without(fold_terms, f), unit);
    }
    std::vector<bench::TargetParts> threading(targets.size());
    in_parallel(targets.size(), threads, [&](std::size_t k) {
      const Target& target = targets[k];
      if (target.windows.size() < 2) return;
      const Chain& native = chains[target.chain];
      const std::size_t fold = native.file % static_cast<std::size_t>(folds);
      const ScoringTables tables{kinds, energies[fold], unit, &fold_tables[fold]};
      Scorer scorer;
      Structure s;
      thread(target.sequence, native.residues, 0, s);
      threading[k].native = parts_of(scorer, s, tables);
      for (const auto& [c, start] : target.windows) {
        thread(target.sequence, chains[c].residues, start, s);
        threading[k].models.push_back(parts_of(scorer, s, tables));
      }
    });

    std::printf("\n== %s\n", form_summary(form).c_str());
    for (const std::array<bool, TermCount>& set : term_sets()) {
      if (servers.empty() && set != std::array<bool, TermCount>{}) continue;
      std::vector<std::size_t> all(servers.size());
      std::iota(all.begin(), all.end(), 0);
      const bench::Weights fitted = servers.empty() ? bench::Weights{} : bench::fit_weights(servers, server_parts, all, set);
      if (set == std::array<bool, TermCount>{true, true, true}) weights_of_all_terms[form_index] = fitted;
      // Server models, each target with the weights of the others.
      if (!servers.empty()) {
        double z = 0, rho = 0, tm = 0, gdt = 0;
        int first = 0;
        std::string lines;
        for (std::size_t k = 0; k < servers.size(); ++k) {
          std::vector<std::size_t> others;
          for (std::size_t q = 0; q < servers.size(); ++q)
            if (q != k) others.push_back(q);
          const bench::Weights w = bench::fit_weights(servers, server_parts, others, set);
          const bench::TargetFigures f = bench::figures_of(servers[k], bench::combined(server_parts[k].native, w),
                                                           bench::energies_of(server_parts[k], w));
          first += f.native_first;
          z += f.z, rho += f.rho, tm += f.tm_loss, gdt += f.gdt_loss;
          char line[256];
          std::snprintf(line, sizeof line,
                        "    %-10s native %s  Z %5.2f  rho %6.3f  TM loss %.3f  GDT-TS loss %.3f  (weights %s)\n",
                        servers[k].name.c_str(), f.native_first ? "first" : "  -  ", f.z, f.rho, f.tm_loss, f.gdt_loss,
                        weights_text(w, set).c_str());
          lines += line;
        }
        const double n = static_cast<double>(servers.size());
        std::printf("server models, %-24s natives first %2d of %zu, mean Z %5.2f, rho %.3f, TM loss %.3f, "
                    "GDT-TS loss %.3f (each target by the weights of the others); weights on all: %s\n",
                    set_name(set).c_str(), first, servers.size(), z / n, rho / n, tm / n, gdt / n,
                    weights_text(fitted, set).c_str());
        std::fputs(lines.c_str(), stdout);
      }
      // Threading with the weights of all server targets.
      int first = 0, scored = 0;
      double z_sum = 0;
      for (const bench::TargetParts& t : threading) {
        if (t.models.size() < 2) continue;
        const Ranking r = rank_native(bench::combined(t.native, fitted), bench::energies_of(t, fitted));
        ++scored;
        first += r.rank == 1;
        z_sum += r.z;
      }
      std::printf("threading,     %-24s natives first %2d of %d, mean Z %.2f (weights %s)\n", set_name(set).c_str(),
                  first, scored, scored ? z_sum / scored : 0.0, weights_text(fitted, set).c_str());
    }
  }

  if (!decoys_dir.empty()) {
    std::printf("\n");
    for (std::size_t form_index = 0; form_index < forms.size(); ++form_index) {
      const PotentialForm& form = forms[form_index];
      PairPotentialTable energies;
      build_pair_potential(counts_without(fold_counts[form.min_separation], -1), true, energies, form);
      const PotentialForm unit = with_unit_terms(form);
      const TermTables terms = build_term_tables(all_terms, unit);
      const ScoringTables tables{kinds, energies, unit, &terms};
      Scorer scorer;
      bench::TargetParts parts;
      for (const std::string& f : bench::files_in(decoys_dir)) {
        if (!reader.read_file(f, structure).ok()) continue;
        if (fs::path(f).filename() == "native.pdb")
          parts.native = parts_of(scorer, structure, tables);
        else
          parts.models.push_back(parts_of(scorer, structure, tables));
      }
      if (parts.models.empty()) continue;
      const std::array<bool, TermCount> all_three{true, true, true};
      for (const bench::Weights& w : {bench::Weights{}, weights_of_all_terms[form_index]}) {
        const Ranking r = rank_native(bench::combined(parts.native, w), bench::energies_of(parts, w));
        std::printf("decoy set %s, %-40s %-40s native rank %2d of %zu, Z %.2f\n",
                    fs::path(decoys_dir).filename().c_str(), form_summary(form).c_str(),
                    w == bench::Weights{} ? "no terms" : ("terms " + weights_text(w, all_three)).c_str(), r.rank,
                    parts.models.size() + 1, r.z);
        if (servers.empty()) break;
      }
    }
  }
  return 0;
}
