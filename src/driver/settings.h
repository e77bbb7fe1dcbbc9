#pragma once

namespace pairscore {

// Raised by one for each "-V"; verbose diagnostics are written when above 0.
extern int Verbosity;
// Cleared by "-nosym"; decides whether the two orders of a kind pair are pooled.
extern bool Symmetrize;

}  // namespace pairscore
