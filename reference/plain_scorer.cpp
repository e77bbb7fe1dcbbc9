/*
 * Sums the pair energies of a structure by visiting every pair of atoms. With verbosity above 0 it
 * works on the structure's own arrays, because the warnings need the names; otherwise atoms_of
 * first packs what the loop needs into a flat list. Both loops apply the same tests and visit the
 * scored pairs in the same order, so a change to the rules of one has to be made in the other too.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "plain.h"

namespace pairscore::plain {

namespace {

// Each atom's coordinates, table row and column, residue and chain, taken
// once and side by side: the loop over the pairs then does only what every
// pair needs.
struct Atom {
  double x, y, z;
  // row and column are offsets into the energy table, not kind numbers: an earlier atom's row plus
  // a later atom's column plus the bin is the index of the energy.
  int row, column, residue, chain;
};

std::vector<Atom> atoms_of(const Structure& s, const KindMapTable& kinds, const PairPotentialTable& potential) {
  // Chains by name, as the residues name them.
  std::vector<std::string> names;
  std::vector<int> chain_of_residue(static_cast<std::size_t>(s.nresidues));
  for (int r = 0; r < s.nresidues; ++r) {
    // Neighbouring residues mostly share a chain, so the search by name runs only where the name
    // changes. Chains A, B, A get the numbers 0, 1, 0, so a chain that is taken up again keeps its
    // number.
    if (r > 0 && s.residue_chain[r] == s.residue_chain[r - 1]) {
      chain_of_residue[static_cast<std::size_t>(r)] = chain_of_residue[static_cast<std::size_t>(r - 1)];
      continue;
    }
    const auto known = std::find(names.begin(), names.end(), s.residue_chain[r]);
    // For a new name, find returns the end, whose distance from the start is the number the name
    // gets when it is appended.
    chain_of_residue[static_cast<std::size_t>(r)] = static_cast<int>(known - names.begin());
    if (known == names.end()) names.push_back(s.residue_chain[r]);
  }
  std::vector<Atom> atoms;
  for (int i = 0; i < s.natoms; ++i) {
    // A negative type cannot index kind_of_type. Leaving the atom out here also spares the pair
    // loop the test.
    if (s.atom_type[i] < 0) continue;
    const int kind = kinds.kind_of_type[s.atom_type[i]];
    atoms.push_back({s.atom_xyz[i][0], s.atom_xyz[i][1], s.atom_xyz[i][2], static_cast<int>(potential.offset(kind, 0, 0)),
                     static_cast<int>(potential.offset(0, kind, 0)), s.atom_residue[i],
                     chain_of_residue[static_cast<std::size_t>(s.atom_residue[i])]});
  }
  return atoms;
}

void warn_close(const Structure& s, int i, int j, double d) {
  std::fprintf(stderr, "warning! atoms %s-%s, %s-%s too close: %.1f\n", s.residue_name[s.atom_residue[i]].c_str(),
               s.atom_name[i].c_str(), s.residue_name[s.atom_residue[j]].c_str(), s.atom_name[j].c_str(), d);
}

}  // namespace

double score(const Structure& s, const KindMapTable& kinds, const PairPotentialTable& potential,
             int verbosity, const PotentialForm& form) {
  double total = 0.0;
  if (s.natoms == 0) return 0.0;
  if (verbosity > 0) {
    // The warnings name the atoms: pairs by the structure's own arrays.
    for (int i = 0; i < s.natoms; ++i) {
      if (s.atom_type[i] < 0) continue;
      const int kind_i = kinds.kind_of_type[s.atom_type[i]];
      for (int j = i + 1; j < s.natoms; ++j) {
        // Only pairs whose later atom lies in a later residue count; this drops pairs within a
        // residue.
        if (s.atom_residue[j] <= s.atom_residue[i] || s.atom_type[j] < 0) continue;
        if (s.residue_chain[s.atom_residue[j]] == s.residue_chain[s.atom_residue[i]] &&
            s.atom_residue[j] - s.atom_residue[i] < form.min_separation)
          continue;
        const double dx = s.atom_xyz[j][0] - s.atom_xyz[i][0];
        const double dy = s.atom_xyz[j][1] - s.atom_xyz[i][1];
        const double dz = s.atom_xyz[j][2] - s.atom_xyz[i][2];
        const double d = std::sqrt((dx * dx + dy * dy) + dz * dz);
        // Bins are half a unit wide, so 3.7 falls in bin 7. NaN has to be caught before the cast,
        // since converting it to int is undefined.
        const int b = d >= 15.0 || std::isnan(d) ? -1 : static_cast<int>(2 * d);
        if (b < 0 || b >= form.scored_bins()) continue;
        // Comes after the separation and bin tests, so only scored pairs are reported. Residues
        // next to each other in number are exempt.
        if (s.atom_residue[j] - s.atom_residue[i] > 1 && d < 2.0) warn_close(s, i, j, d);
        total += static_cast<double>(potential.at(kind_i, kinds.kind_of_type[s.atom_type[j]], b));
      }
    }
    return total;
  }
  // The separation within a chain is only looked at when the form asks for
  // more than one.
  const std::vector<Atom> atoms = atoms_of(s, kinds, potential);
  const float* energy = potential.values.data();
  // Residues of a pair that gets this far differ by at least one, so a minimum of 1 or less would
  // exclude nothing.
  const bool separated = form.min_separation > 1;
  const int scored_bins = form.scored_bins();
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const Atom& a = atoms[i];
    for (std::size_t j = i + 1; j < atoms.size(); ++j) {
      const Atom& b = atoms[j];
      if (b.residue <= a.residue) continue;
      if (separated && b.chain == a.chain && b.residue - a.residue < form.min_separation) continue;
      const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
      const double d = std::sqrt((dx * dx + dy * dy) + dz * dz);
      if (!(d < 15.0)) continue;  // no bin (NaN included)
      const int bin = static_cast<int>(2 * d);
      if (bin >= scored_bins) continue;
      // Each float is widened before it is added, so the sum is kept in double precision.
      total += static_cast<double>(energy[a.row + b.column + bin]);
    }
  }
  return total;
}

}  // namespace pairscore::plain
