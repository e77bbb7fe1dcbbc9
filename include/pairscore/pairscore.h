#pragma once
// Everything a program that scores structures needs: the potential, the
// structure reader and the scorer, and the log they write diagnostics to.
#include "pairscore/chemistry/residue_table.h"
#include "pairscore/io/byte_size.h"
#include "pairscore/io/library_errors.h"
#include "pairscore/io/log.h"
#include "pairscore/potential/potential.h"
#include "pairscore/potential/potential_error.h"
#include "pairscore/potential/residue_terms.h"
#include "pairscore/scoring/pair_counter.h"
#include "pairscore/scoring/residue_quality.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/scoring/term_counter.h"
#include "pairscore/structure/atom_arrays.h"
#include "pairscore/structure/structure.h"
#include "pairscore/structure/structure_reader.h"
