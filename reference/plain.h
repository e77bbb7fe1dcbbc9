#pragma once
#include <string>

#include "pairscore/potential/kind_map.h"
#include "pairscore/potential/pair_potential.h"
#include "pairscore/potential/potential_form.h"
#include "pairscore/potential/residue_terms.h"
#include "pairscore/structure/structure.h"

namespace pairscore::plain {

// fgets into a 120-byte buffer; the three coordinate fields when each holds
// one number, else sscanf "%lf %lf %lf" from column 31.
// False when the file cannot be opened.
bool read_structure(const std::string& path, Structure& structure, const Log& log = {});

// fgets and strtod, one number after another; builds the energies with a pow
// per bin and a log per cell, in the given form. False when the file cannot be opened.
bool load_pair_potential(const std::string& path, int nkind, bool pooled, PairPotentialTable& potential,
                         const PotentialForm& form = {});

// Every pair i < j, a square root for each pair in different residues that
// the form's separation scores.
double score(const Structure& structure, const KindMapTable& kinds, const PairPotentialTable& potential,
             int verbosity, const PotentialForm& form = {});

// Each term's sum for the terms the tables have (0 for the others): every
// residue against every other for burial, every pair of residues for
// orientation, every residue and the four after it for local.
std::array<double, TermCount> term_sums(const Structure& structure, const TermTables& tables);

// The total with the terms: the pair total, then each term's sum, in their order.
double score_with_terms(const Structure& structure, const KindMapTable& kinds, const PairPotentialTable& potential,
                        const TermTables& tables, const PotentialForm& form = {});

}  // namespace pairscore::plain
