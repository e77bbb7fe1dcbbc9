/*
 * Turns a kind map and a table of pair counts into energies, then scores a structure by adding up
 * the energies of its close atom pairs. load fills the Potential that score_file reads, so it has
 * to succeed first. Both index the energies by kind, kind and bin, with nkind as the stride. Atoms
 * the map does not list add nothing to the total.
 */
#include "literal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pairscore::literal {

namespace {

// Bins half a unit wide cover 0 to 15, so this number goes with the 0.5 and 14.75 in load and the
// 15.0 and 2 * d in score_file.
constexpr int Bins = 30;

struct Atom {
  double x, y, z;
  int kind, residue;
};

int kind_of(const Potential& potential, const char* residue, const char* atom) {
  for (const Potential::Entry& entry : potential.kinds)
    if (std::strcmp(entry.residue, residue) == 0 && std::strcmp(entry.atom, atom) == 0) return entry.kind;
  return -1;
}

}  // namespace

bool load(const std::string& kind_map, const std::string& counts, Potential& potential) {
  std::FILE* file = std::fopen(kind_map.c_str(), "r");
  if (!file) return false;
  char line[6000];
  std::fgets(line, sizeof line, file);  // title
  potential.kinds.clear();
  potential.nkind = 0;
  while (std::fgets(line, sizeof line, file)) {
    if (std::strncmp(line, "END", 3) == 0) break;
    Potential::Entry entry;
    int field = 0, polar = 0;
    if (std::sscanf(line, "ATOM %7s %7s %d %d", entry.residue, entry.atom, &field, &polar) != 4) continue;
    // A zero in the third field opens a new kind, other values join the current one: 0, 1, 0 give
    // kinds 0, 0, 1. Entries before the first zero are dropped.
    if (field == 0) ++potential.nkind;
    if (potential.nkind == 0) continue;
    entry.kind = potential.nkind - 1;
    potential.kinds.push_back(entry);
  }
  std::fclose(file);

  file = std::fopen(counts.c_str(), "r");
  if (!file) return false;
  const int n = potential.nkind;
  std::vector<double> count(static_cast<std::size_t>(n) * n * Bins);
  for (int b = 0; b < Bins; ++b) {
    std::fgets(line, sizeof line, file);  // the bin's header
    for (int i = 0; i < n; ++i) {
      std::fgets(line, sizeof line, file);
      const char* p = line;
      for (int j = 0; j < n; ++j) {
        char* next = nullptr;
        count[(static_cast<std::size_t>(i) * n + j) * Bins + b] = std::strtod(p, &next);  // 0 when none
        p = next;
      }
    }
  }
  std::fclose(file);
  potential.energy.assign(count.size(), 0.0f);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int b = 0; b < Bins; ++b) {
        auto at = [&](int a, int c, int bin) { return count[(static_cast<std::size_t>(a) * n + c) * Bins + bin]; };
        // Both orders of a pair pooled.
        const double observed = i == j ? at(i, j, b) : at(i, j, b) + at(j, i, b);
        const double reference = i == j ? at(i, j, Bins - 1) : at(i, j, Bins - 1) + at(j, i, Bins - 1);
        // The base is the bin's centre over the last bin's: bin 9 gives 4.75 / 14.75, about 0.322,
        // and so a factor of about 0.161. In the last bin the factor is 1 and expected equals
        // reference.
        const double expected = std::pow(0.5 * (b + 0.5) / 14.75, 1.61) * reference;
        double e = 0.1;
        if (observed != 0) e = -0.01 * std::log(observed / expected);
        // Caps rare pairs at the value an empty bin gets.
        if (e > 0.1) e = 0.1;
        potential.energy[(static_cast<std::size_t>(i) * n + j) * Bins + b] = static_cast<float>(e);
      }
  return true;
}

bool score_file(const std::string& path, const Potential& potential, double& total) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return false;
  std::vector<Atom> atoms;
  char line[120], previous[11] = "", residue_name[4];
  // The first alternate location met at each position (residue and chain) is the one kept.
  struct Alternate {
    char position[7];
    char chosen;
  };
  std::vector<Alternate> alternates;
  int residue = -1;
  while (std::fgets(line, sizeof line, file)) {
    if (std::strncmp(line, "ENDMDL", 6) == 0) break;
    if (std::strncmp(line, "ATOM", 4) != 0 || std::strlen(line) < 54) continue;
    // A blank alternate location passes untested. Otherwise the first letter met wins for the
    // whole residue: after an A, its B atoms are dropped, even those with no A counterpart.
    if (line[16] != ' ') {
      char position[7];
      std::memcpy(position, line + 21, 6);
      position[6] = '\0';
      bool kept = true, met = false;
      for (const Alternate& alternate : alternates)
        if (std::strcmp(alternate.position, position) == 0) {
          met = true;
          kept = alternate.chosen == line[16];
        }
      if (!met) {
        alternates.push_back({});
        std::strcpy(alternates.back().position, position);
        alternates.back().chosen = line[16];
      }
      if (!kept) continue;
    }
    char key[11];
    std::memcpy(key, line + 17, 10);
    key[10] = '\0';
    // Only neighbouring lines are compared, so a residue whose lines are split by another's counts
    // as two.
    if (residue < 0 || std::strcmp(key, previous) != 0) {
      ++residue;
      std::strcpy(previous, key);
    }
    std::memcpy(residue_name, line + 17, 3);
    residue_name[3] = '\0';
    char field[5], name[5];
    std::memcpy(field, line + 12, 4);
    field[4] = '\0';
    if (std::sscanf(field, "%4s", name) != 1) continue;
    const int kind = kind_of(potential, residue_name, name);
    if (kind < 0) continue;
    Atom atom;
    if (std::sscanf(line + 30, "%lf %lf %lf", &atom.x, &atom.y, &atom.z) != 3) continue;
    atom.kind = kind;
    atom.residue = residue;
    atoms.push_back(atom);
  }
  std::fclose(file);
  total = 0;
  const int n = potential.nkind;
  for (std::size_t i = 0; i < atoms.size(); ++i)
    for (std::size_t j = i + 1; j < atoms.size(); ++j) {
      if (atoms[j].residue == atoms[i].residue) continue;
      const double dx = atoms[j].x - atoms[i].x, dy = atoms[j].y - atoms[i].y, dz = atoms[j].z - atoms[i].z;
      const double d = std::sqrt((dx * dx + dy * dy) + dz * dz);
      // The negated test also skips a NaN distance, which keeps b within 0 to 29: 14.99 falls in
      // bin 29.
      if (!(d < 15.0)) continue;
      const int b = static_cast<int>(2 * d);
      // Either order of the two kinds finds the same energy, as load pools both, but the order of
      // addition can change the total's rounding.
      total += static_cast<double>(potential.energy[(static_cast<std::size_t>(atoms[i].kind) * n + atoms[j].kind) * Bins + b]);
    }
  return true;
}

}  // namespace pairscore::literal
