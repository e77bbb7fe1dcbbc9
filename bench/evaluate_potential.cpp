// evaluate-potential: measures how well the potential of an atom-kind map tells
// native structures from decoys.
//
//   evaluate-potential --kinds MAP --train DIR [--decoys DIR] [--holdout N]
//
// 1. Decoy set (--decoys DIR holding native.pdb and decoys): counts from every
//    structure of the training set, then the native's rank among all models
//    and its Z-score, (mean decoy energy - native energy) / sd of decoy energies.
// 2. Gapless threading, cross-validated: every N-th training structure (sorted
//    by name) is held out and the counts come from the rest. Each held-out
//    sequence is threaded onto every window of the same length of the other
//    held-out backbones; native and decoys alike carry N, CA, C, O and a CB
//    placed from the backbone. Reports the natives ranked first and the mean Z.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "folder_files.h"
#include "pairscore/scoring/pair_counter.h"
#include "pairscore/io/file_bytes.h"
#include "pairscore/potential/kind_map.h"
#include "pairscore/potential/pair_potential.h"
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

// Residues of the standard table that have all four backbone atoms (first
// occurrence of each), in file order.
std::vector<BackboneResidue> backbone_of(const Structure& s) {
  std::vector<BackboneResidue> out;
  int current = -1;
  BackboneResidue r;
  unsigned seen = 0;
  auto flush = [&] {
    if (seen == 15 && find_residue(r.name) >= 0) out.push_back(r);
  };
  for (int a = 0; a < s.natoms; ++a) {
    if (s.atom_residue[a] != current) {
      flush();
      current = s.atom_residue[a];
      r = BackboneResidue{s.residue_name[current], {}, {}, {}, {}};
      seen = 0;
    }
    const std::string& name = s.atom_name[a];
    Vec* slot = name == "N" ? &r.n : name == "CA" ? &r.ca : name == "C" ? &r.c : name == "O" ? &r.o : nullptr;
    unsigned bit = name == "N" ? 1 : name == "CA" ? 2 : name == "C" ? 4 : name == "O" ? 8 : 0;
    if (slot && !(seen & bit)) {
      *slot = s.atom_xyz[a];
      seen |= bit;
    }
  }
  flush();
  return out;
}

// The sequence `sequence` on backbone residues [start, start + sequence.size()).
void thread(const std::vector<std::string>& sequence, const std::vector<BackboneResidue>& backbone,
            std::size_t start, Structure& s) {
  s.clear();
  for (std::size_t k = 0; k < sequence.size(); ++k) {
    const BackboneResidue& r = backbone[start + k];
    const std::string& name = sequence[k];
    s.add_residue(name);
    s.add_atom(lookup_atom_type(name, "N"), "N", r.n);
    s.add_atom(lookup_atom_type(name, "CA"), "CA", r.ca);
    s.add_atom(lookup_atom_type(name, "C"), "C", r.c);
    s.add_atom(lookup_atom_type(name, "O"), "O", r.o);
    if (name != "GLY") s.add_atom(lookup_atom_type(name, "CB"), "CB", placed_cb(r));
  }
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
  double sd = std::sqrt(var / static_cast<double>(decoys.size()));
  out.z = sd > 0 ? (mean - native) / sd : 0;
  return out;
}

PairPotentialTable potential_from(const std::vector<std::string>& files, const KindMapTable& kinds) {
  PairCounter counter(kinds);
  Structure s;
  StructureReader reader;
  for (const std::string& f : files)
    if (reader.read_file(f, s).ok()) counter.add(s);
  PairPotentialTable potential;
  build_pair_potential(counter.table(), true, potential);
  return potential;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> args;
  for (int k = 1; k + 1 < argc; k += 2) args[argv[k]] = argv[k + 1];
  if (!args.count("--kinds") || !args.count("--train")) {
    std::fprintf(stderr, "usage: evaluate-potential --kinds MAP --train DIR [--decoys DIR] [--holdout N]\n");
    return 1;
  }
  auto kinds_text = read_file_bytes(args["--kinds"]);
  if (!kinds_text) {
    std::fprintf(stderr, "cannot read %s\n", args["--kinds"].c_str());
    return 1;
  }
  KindMapTable kinds;
  parse_kind_map(*kinds_text, args["--kinds"], kinds);
  StructureReader reader;
  Scorer scorer;
  std::vector<std::string> train = bench::files_in(args["--train"]);
  std::printf("kinds: %s (%d kinds), training structures: %zu\n", args["--kinds"].c_str(), kinds.nkind, train.size());

  if (args.count("--decoys")) {
    PairPotentialTable potential = potential_from(train, kinds);
    Structure s;
    double native = 0;
    std::vector<double> decoys;
    for (const std::string& f : bench::files_in(args["--decoys"])) {
      if (!reader.read_file(f, s).ok()) continue;
      double e = scorer.score(s, {kinds, potential});
      if (fs::path(f).filename() == "native.pdb")
        native = e;
      else
        decoys.push_back(e);
    }
    Ranking r = rank_native(native, decoys);
    std::printf("decoy set: native energy %.3f, rank %d of %zu, Z-score %.4f\n", native, r.rank, decoys.size() + 1, r.z);
  }

  const std::size_t holdout = args.count("--holdout") ? std::stoul(args["--holdout"]) : 10;
  std::vector<std::string> fit, held;
  for (std::size_t k = 0; k < train.size(); ++k) (k % holdout == 0 ? held : fit).push_back(train[k]);
  PairPotentialTable potential = potential_from(fit, kinds);
  std::vector<std::vector<BackboneResidue>> backbones;
  Structure s;
  for (const std::string& f : held)
    if (reader.read_file(f, s).ok()) backbones.push_back(backbone_of(s));
  int first = 0, natives = 0;
  double z_sum = 0;
  for (std::size_t p = 0; p < backbones.size(); ++p) {
    std::vector<std::string> sequence;
    for (const BackboneResidue& r : backbones[p]) sequence.push_back(r.name);
    if (sequence.empty()) continue;
    thread(sequence, backbones[p], 0, s);
    double native = scorer.score(s, {kinds, potential});
    std::vector<double> decoys;
    for (std::size_t q = 0; q < backbones.size(); ++q) {
      if (q == p || backbones[q].size() < sequence.size()) continue;
      for (std::size_t start = 0; start + sequence.size() <= backbones[q].size(); ++start) {
        thread(sequence, backbones[q], start, s);
        decoys.push_back(scorer.score(s, {kinds, potential}));
      }
    }
    if (decoys.size() < 2) continue;
    Ranking r = rank_native(native, decoys);
    ++natives;
    first += r.rank == 1;
    z_sum += r.z;
  }
  std::printf("threading (every %zu-th structure held out): %d of %d natives ranked first, mean Z-score %.4f\n",
              holdout, first, natives, natives ? z_sum / natives : 0.0);
  return 0;
}
