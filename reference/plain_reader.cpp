/*
 * Reads a coordinate file and a pair-count file with plain C calls. read_structure goes through
 * the ATOM records up to the first ENDMDL, starts a residue whenever the residue columns change
 * and adds the atoms whose type and coordinates it can read. load_pair_potential first collects
 * all counts, then pools them if asked, and only then turns them into energies, because each
 * energy needs the count in the last bin of its kind pair.
 */
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <map>
#include <vector>

#include "plain.h"

namespace pairscore::plain {

namespace {
// strchr also finds the terminating zero of its set, so without the second test '\0' would count
// as blank and the trimming loops could run past the end of a field.
bool blank(char c) { return std::strchr(" \t\n\v\f\r", c) != nullptr && c != '\0'; }

// Columns 31-38, 39-46 and 47-54, when the line reaches column 54 and each,
// without its blanks, is one number that strtod reads to its end.
bool read_fields(const char* line, std::size_t length, std::array<double, 3>& xyz) {
  // A length of 54 may include the newline; if that is the 54th character, the third field is one
  // column short.
  if (length < 54 || line[53] == '\n') return false;
  for (int k = 0; k < 3; ++k) {
    char field[9];
    std::memcpy(field, line + 30 + 8 * k, 8);
    field[8] = '\0';
    char* first = field;
    while (*first && blank(*first)) ++first;
    char* last = field + std::strlen(field);
    while (last > first && blank(last[-1])) *--last = '\0';
    char* stop = nullptr;
    if (*first == '\0') return false;
    xyz[k] = std::strtod(first, &stop);
    // strtod stops at the first character it cannot use, so a field such as "1.0 2" or "1.0x" is
    // refused here and the caller tries sscanf.
    if (*stop != '\0') return false;
  }
  return true;
}
}

bool read_structure(const std::string& path, Structure& structure, const Log& log) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return false;
  structure.clear();
  char line[120];
  char previous_key[11] = "";
  std::map<std::string, char> chosen_alternate;
  while (std::fgets(line, sizeof line, file)) {
    if (std::strncmp(line, "ENDMDL", 6) == 0) break;
    if (std::strncmp(line, "ATOM", 4) != 0) continue;
    std::size_t length = std::strlen(line);
    if (length > 16 && !blank(line[16])) {
      // Chain, residue number and insertion code, without the residue name: alternates that name
      // different residues at one position still compete for the same choice.
      std::string position(line + 21, length > 21 ? std::min<std::size_t>(length - 21, 6) : 0);
      // emplace keeps an existing entry, so the first letter seen at a position wins. With A and
      // then B there, the B atoms are skipped and counted; atoms with a blank letter never come
      // here.
      auto [chosen, first] = chosen_alternate.emplace(position, line[16]);
      if (!first && chosen->second != line[16]) {
        ++structure.alternates_skipped;
        continue;
      }
    }
    char key[11] = "";
    if (length > 17) std::strncat(key, line + 17, 10);
    // The key spans residue name, chain, number and insertion code. The test of nresidues matters
    // for a first record too short to have a key: it would equal the empty previous_key and start
    // no residue.
    if (structure.nresidues == 0 || std::strcmp(key, previous_key) != 0) {
      char residue[4] = "";
      if (length > 17) std::strncat(residue, line + 17, 3);
      char chain[2] = "";
      if (length > 21 && !blank(line[21])) chain[0] = line[21];
      structure.add_residue(residue, chain);
      std::strcpy(previous_key, key);
    }
    char field[5] = "";
    if (length > 12) std::strncat(field, line + 12, 4);
    char name[5];
    int begin = 0;
    while (field[begin] && blank(field[begin])) ++begin;
    // A name of blanks only is kept as it is; otherwise the name is the first run of characters
    // that are not blank, so " CA " becomes "CA".
    if (field[begin] == '\0') {
      std::strcpy(name, field);
    } else {
      int end = begin;
      while (field[end] && !blank(field[end])) ++end;
      std::memcpy(name, field + begin, end - begin);
      name[end - begin] = '\0';
    }
    AtomType type = lookup_atom_type(structure.residue_name.back(), name, log);
    // The atom is dropped, but its residue has already been added, so residue numbers also count
    // residues with no known atom.
    if (type < 0) continue;
    std::array<double, 3> xyz;
    // read_fields may have filled part of xyz before it failed; the atom is added only if sscanf
    // then sets all three values.
    if (read_fields(line, length, xyz) ||
        (length > 30 && std::sscanf(line + 30, "%lf %lf %lf", &xyz[0], &xyz[1], &xyz[2]) == 3))
      structure.add_atom(type, name, xyz);
  }
  std::fclose(file);
  return true;
}

bool load_pair_potential(const std::string& path, int nkind, bool pooled, PairPotentialTable& potential,
                         const PotentialForm& form) {
  const double lambda = form.pseudocount;
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return false;
  // Starts at zero, so rows that a short file does not reach count as zero.
  std::vector<double> counts(static_cast<std::size_t>(nkind) * nkind * DistanceBinCount);
  auto at = [&](int i, int j, int b) -> double& {
    return counts[(static_cast<std::size_t>(i) * nkind + j) * DistanceBinCount + b];
  };
  std::vector<char> row(6000);
  char header[120];
  for (int b = 0; b < DistanceBinCount; ++b) {
    if (!std::fgets(header, sizeof header, file)) break;
    for (int i = 0; i < nkind; ++i) {
      if (!std::fgets(row.data(), 6000, file)) break;
      const char* p = row.data();
      for (int j = 0; j < nkind; ++j) {
        char* next = nullptr;
        const double value = std::strtod(p, &next);
        // Nothing could be read, and p stays where it is, so the rest of this row becomes zero as
        // well.
        if (next == p) {
          at(i, j, b) = 0;
          continue;
        }
        p = next;
        at(i, j, b) = value;
      }
    }
  }
  if (std::fgets(header, sizeof header, file))
    for (int b = 0; b < DistanceBinCount && std::fgets(row.data(), 6000, file); ++b) {
      const char* p = row.data();
      char* next = nullptr;
      for (int j = 0; j < nkind; ++j, p = next) {
        std::strtod(p, &next);
        if (next == p) break;
      }
    }
  std::fclose(file);
  // Both orders get the sum, so counts of 3 and 5 become 8 and 8. Starting at j = i + 1 keeps the
  // diagonal from being doubled and each pair from being added twice.
  if (pooled)
    for (int b = 0; b < DistanceBinCount; ++b)
      for (int i = 0; i < nkind; ++i)
        for (int j = i + 1; j < nkind; ++j) at(i, j, b) = at(j, i, b) = at(i, j, b) + at(j, i, b);
  // The reference's shape depends on the bin only.
  double shape[DistanceBinCount];
  // Bins are 0.5 wide and taken at their middle; 14.75 is the middle of bin 29, where the shape is
  // 1.
  for (int b = 0; b < DistanceBinCount; ++b) shape[b] = std::pow(0.5 * (b + 0.5) / 14.75, 1.61);
  for (int i = 0; i < nkind; ++i)
    for (int j = 0; j < nkind; ++j)
      for (int b = 0; b < DistanceBinCount; ++b) {
        double n = at(i, j, b), n_ref = at(i, j, DistanceBinCount - 1);
        // The count in the last bin, scaled by the shape, is what this bin is compared with.
        double expected = shape[b] * n_ref;
        double e = 0.1;
        // Equal observed and expected counts give 0, twice the expected about -0.0069. A bin
        // without counts keeps 0.1; counts with an expected value of 0 give minus infinity.
        if (lambda == 0 && n != 0) e = -0.01 * std::log(n / expected);
        // The pseudocount mixes in lambda times the expected count: with lambda 1 and no observed
        // counts the ratio is 1/2 and the energy about 0.0069 instead of the 0.1 given without it.
        if (lambda != 0 && (n != 0 || expected != 0)) e = -0.01 * std::log((n + lambda * expected) / ((1 + lambda) * expected));
        if (e > 0.1) e = 0.1;
        // The bins at the cut-off and beyond score nothing.
        if (0.5 * b >= form.max_distance) e = 0;
        potential.at(i, j, b) = static_cast<float>(e);
      }
  return true;
}

}  // namespace pairscore::plain
