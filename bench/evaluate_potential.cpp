// evaluate-potential: how well potentials of different forms tell native
// structures from decoys, on decoys the project makes itself and on a decoy set.
//
//   evaluate-potential [--train DIR] [--decoys DIR] [--kinds MAP] [--folds K]
//                      [--natives N] [--templates T] [--stride S] [--form S,D,L]...
//
// 1. Gapless threading, cross-validated. The training structures (sorted by
//    name) are dealt into K folds; each fold's counts are those of the other
//    folds (pair counts add up, so they are the whole set's minus the fold's),
//    and a native is scored only with the counts of the folds it is not in.
//    Natives are chains of 40 to 160 residues, at most one per structure, N
//    of them spread over the set. Each native's sequence is threaded without
//    gaps onto every S-th window of the same length of T template chains (of
//    at least 40 residues, spread over the set), except itself and chains
//    homologous to it; native and decoys
//    alike carry the backbone N, CA, C, O and a CB placed from it with ideal
//    geometry. Reported per form: the natives with a lower energy than all
//    their decoys, and the mean Z-score (mean decoy energy - native energy)
//    / sd of the decoy energies.
// 2. A decoy set (--decoys DIR holding native.pdb and decoys), scored with
//    the counts of the whole training set: the native's rank and Z-score.
//
// The forms are the classic one and the refined one (3, 12, 1) unless --form
// names others (minimum separation, cut-off, pseudocount; "1,15,0" is the
// classic form). Run from the repository root after building.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "form_option.h"
#include "folder_files.h"
#include "pairscore/io/file_bytes.h"
#include "pairscore/potential/kind_map.h"
#include "pairscore/potential/pair_potential.h"
#include "pairscore/potential/potential.h"
#include "pairscore/scoring/pair_counter.h"
#include "pairscore/scoring/scorer.h"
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

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string train_dir = "../shared/structures/train", decoys_dir, kinds_path = "data/amino.dat";
  int folds = 5, wanted_natives = 72, wanted_templates = 200, stride = 8;
  std::vector<PotentialForm> forms;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    auto value = [&]() -> std::string {
      if (k + 1 >= argc) {
        std::fprintf(stderr, "evaluate-potential: %s needs a value\n", arg.c_str());
        std::exit(1);
      }
      return argv[++k];
    };
    if (arg == "--train") train_dir = value();
    else if (arg == "--decoys") decoys_dir = value();
    else if (arg == "--kinds") kinds_path = value();
    else if (arg == "--folds") folds = std::max(2, std::atoi(value().c_str()));
    else if (arg == "--natives") wanted_natives = std::max(1, std::atoi(value().c_str()));
    else if (arg == "--stride") stride = std::max(1, std::atoi(value().c_str()));
    else if (arg == "--templates") wanted_templates = std::max(1, std::atoi(value().c_str()));
    else if (arg == "--form") forms.push_back(bench::parse_form_option("evaluate-potential", value()));
    else {
      std::fprintf(stderr,
                   "usage: evaluate-potential [--train DIR] [--decoys DIR] [--kinds MAP] [--folds K] [--natives N]\n"
                   "                          [--templates T] [--stride S] [--form S,D,L]...\n");
      return 1;
    }
  }
  if (forms.empty()) forms = {PotentialForm{}, PotentialForm{3, 12, 1}};
  const auto kinds_text = read_file_bytes(kinds_path);
  if (!kinds_text || !fs::is_directory(train_dir)) {
    std::fprintf(stderr, "evaluate-potential: cannot read %s or %s (run from the repository root)\n",
                 kinds_path.c_str(), train_dir.c_str());
    return 1;
  }
  KindMapTable kinds;
  parse_kind_map(*kinds_text, kinds_path, kinds);

  // The training set, counted fold by fold for every separation the forms use.
  const std::vector<std::string> train = bench::files_in(train_dir);
  std::set<int> separations;
  for (const PotentialForm& form : forms) separations.insert(form.min_separation);
  std::map<int, std::vector<PairCounter>> fold_counts;
  for (int s : separations)
    for (int f = 0; f < folds; ++f) fold_counts[s].emplace_back(kinds, s);
  std::vector<Chain> chains;
  StructureReader reader;
  Structure structure;
  for (std::size_t file = 0; file < train.size(); ++file) {
    if (!reader.read_file(train[file], structure).ok()) continue;
    for (int s : separations) fold_counts[s][file % static_cast<std::size_t>(folds)].add(structure);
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
  std::printf("%zu threading decoys\n\n", decoy_count);
  if (std::getenv("EVALUATE_COUNT_ONLY")) return 0;

  Scorer scorer;
  for (const PotentialForm& form : forms) {
    // The energies of each fold, from the counts of the other folds.
    std::vector<PairPotentialTable> energies(static_cast<std::size_t>(folds));
    for (int f = 0; f < folds; ++f)
      build_pair_potential(counts_without(fold_counts[form.min_separation], f), true,
                           energies[static_cast<std::size_t>(f)], form);
    int first = 0, scored = 0;
    double z_sum = 0;
    for (const Target& target : targets) {
      if (target.windows.size() < 2) continue;
      const Chain& native = chains[target.chain];
      const ScoringTables tables{kinds, energies[native.file % static_cast<std::size_t>(folds)], form};
      thread(target.sequence, native.residues, 0, structure);
      const double native_energy = scorer.score(structure, tables);
      std::vector<double> decoys;
      for (const auto& [c, start] : target.windows) {
        thread(target.sequence, chains[c].residues, start, structure);
        decoys.push_back(scorer.score(structure, tables));
      }
      const Ranking r = rank_native(native_energy, decoys);
      ++scored;
      first += r.rank == 1;
      z_sum += r.z;
    }
    std::printf("threading, %-48s natives first %3d of %d, mean Z %.2f\n", form_summary(form).c_str(), first, scored,
                scored ? z_sum / scored : 0.0);
  }

  if (!decoys_dir.empty()) {
    std::printf("\n");
    for (const PotentialForm& form : forms) {
      PairPotentialTable energies;
      build_pair_potential(counts_without(fold_counts[form.min_separation], -1), true, energies, form);
      const ScoringTables tables{kinds, energies, form};
      double native = 0;
      std::vector<double> decoys;
      for (const std::string& f : bench::files_in(decoys_dir)) {
        if (!reader.read_file(f, structure).ok()) continue;
        const double e = scorer.score(structure, tables);
        if (fs::path(f).filename() == "native.pdb")
          native = e;
        else
          decoys.push_back(e);
      }
      if (decoys.empty()) continue;
      const Ranking r = rank_native(native, decoys);
      std::printf("decoy set %s, %-40s native rank %2d of %zu, Z %.2f\n", fs::path(decoys_dir).filename().c_str(),
                  form_summary(form).c_str(), r.rank, decoys.size() + 1, r.z);
    }
  }
  return 0;
}
