#pragma once
#include <array>
#include <string>
#include <string_view>

#include "pairscore/potential/distance_bins.h"

namespace pairscore {

// The residue-level terms a potential may have beside its pair table (see
// residue_terms.h), in the order they are added to a total.
enum class Term { Burial, Orientation, Local };
constexpr int TermCount = 3;
inline constexpr std::array<std::string_view, TermCount> TermNames = {"burial", "orientation", "local"};
constexpr std::size_t term_index(Term term) { return static_cast<std::size_t>(term); }

// One term's part in a potential: its weight (0: the potential does not have
// it) and the pseudocount lambda of its energies.
struct TermWeight {
  double weight = 0;
  double pseudocount = 1;
  bool operator==(const TermWeight&) const = default;
};
// The pseudocounts a term has unless its form states another.
inline constexpr std::array<double, TermCount> DefaultTermPseudocounts = {0.1, 1, 1};

// The form of a potential: which pairs it scores and how its energies come
// from the counts. The classic form is the default; a potential directory
// states another in its form file ("form.txt").
struct PotentialForm {
  // Two atoms of the same chain whose residues are fewer than this many
  // residues apart in file order are neither counted nor scored (1: every
  // pair of different residues is).
  int min_separation = 1;
  // Pairs at this distance or beyond add nothing (their bins score 0); a
  // multiple of the bin width, at most CutoffDistance. The counts are still
  // taken to CutoffDistance: the reference is the last bin's.
  double max_distance = CutoffDistance;
  // lambda of -0.01 ln((N + lambda e) / ((1 + lambda) e)), e the bin's
  // expected count; 0 is -0.01 ln(N / e).
  double pseudocount = 0;
  // The residue-level terms beside the pair table, by Term.
  std::array<TermWeight, TermCount> terms = {{{0, DefaultTermPseudocounts[0]},
                                               {0, DefaultTermPseudocounts[1]},
                                               {0, DefaultTermPseudocounts[2]}}};

  bool classic() const { return *this == PotentialForm{}; }
  bool has(Term term) const { return terms[term_index(term)].weight != 0; }
  bool has_terms() const { return has(Term::Burial) || has(Term::Orientation) || has(Term::Local); }
  // The bins that score: those below max_distance.
  int scored_bins() const { return static_cast<int>(max_distance / BinWidth); }
  bool operator==(const PotentialForm&) const = default;
};

// The text of a form file:
//
//   pairscore-form 1
//   min-separation 3
//   max-distance 12
//   pseudocount 1
//
// The first line names the syntax and its version; every other line is a key
// and a value ("#" begins a comment, blank lines are skipped), each key at
// most once, missing keys taking the classic values. A potential with terms
// writes version 2, which adds the keys burial-weight, burial-pseudocount,
// orientation-weight, orientation-pseudocount, local-weight and
// local-pseudocount (so that a tool that does not know them refuses the
// file rather than score without them).
std::string form_file_text(const PotentialForm& form);

// Sets one key of the form from its text ("min-separation", "3"); returns
// what is wrong when the key is unknown or the value impossible, else "".
// Without `with_terms`, only the keys of version 1 are known.
std::string set_form_value(PotentialForm& form, std::string_view key, std::string_view value, bool with_terms = true);

// Reads a form_summary() back into `form` (the classic form for
// "classic"); returns what is wrong, or "".
std::string parse_form_summary(std::string_view summary, PotentialForm& form);

// Reads a form file's text; `path` names it in the error. Throws
// PotentialError (BadForm) for a file of another syntax or version, an
// unknown or repeated key, or an impossible value.
PotentialForm parse_form(std::string_view text, const std::string& path);

// The form stated by the form file at `path`; the classic form when no such
// file exists. Throws PotentialError when it cannot be read or is malformed.
PotentialForm read_form_file(const std::string& path);

// "classic", or the keys and values of the form file in one line
// ("min-separation=3;max-distance=12;pseudocount=1", with the weights of the
// terms after them, and their pseudocounts where not the default), for
// reports; set_form_value reads each of its items back.
std::string form_summary(const PotentialForm& form);

}  // namespace pairscore
