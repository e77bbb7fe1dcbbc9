// The structure reader on arbitrary bytes (PDB text, mmCIF, gzip), then scoring: the total is finite
// (the table has no -inf), and the fast evaluation gives the bits of the plain
// loop over all pairs, warnings included, and of the residue-level terms.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string_view>

#include "fuzz_support.h"
#include "plain.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/structure/structure_reader.h"

using namespace pairscore;

namespace {

struct Tables {
  KindMapTable kinds;
  PairPotentialTable potential;
  TermTables terms;
  PotentialForm form;
  Tables() {
    std::mt19937 random(3);
    kinds.nkind = 11;
    for (int t = 0; t < AtomTypeCount; ++t) kinds.kind_of_type[t] = static_cast<int>(random() % 11);
    for (float& e : potential.values) e = std::uniform_real_distribution<float>(-0.05f, 0.1f)(random);
    for (int t = 0; t < TermCount; ++t) {
      terms.energies[static_cast<std::size_t>(t)].resize(TermCells[static_cast<std::size_t>(t)]);
      for (float& e : terms.energies[static_cast<std::size_t>(t)])
        e = std::uniform_real_distribution<float>(-0.05f, 0.1f)(random);
      form.terms[static_cast<std::size_t>(t)].weight = 1;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Tables tables;
  static Structure structure;
  static StructureReader reader;
  static Scorer scorer;
  const int verbosity = size % 3 == 0;
  const Log log = fuzz::log_at(verbosity);
  ReadOptions options;
  options.log = log;
  options.aliases = size % 2 == 0;
  const ReadResult result =
      reader.read_bytes(std::string_view(reinterpret_cast<const char*>(data), size), structure, options);
  // Atoms are kept only from a file read, or with none to score among them.
  FUZZ_CHECK(result.ok() || structure.natoms == 0 || result.problem == ReadProblem::NoAtoms);
  FUZZ_CHECK(!read_problem_text(result).empty() || result.ok());
  FUZZ_CHECK(structure.natoms == static_cast<int>(structure.atom_xyz.size()));
  for (int a = 0; a < structure.natoms; ++a) {
    FUZZ_CHECK(structure.atom_residue[a] >= 0 && structure.atom_residue[a] < structure.nresidues);
    FUZZ_CHECK(a == 0 || structure.atom_residue[a] >= structure.atom_residue[a - 1]);
    FUZZ_CHECK(structure.atom_type[a] >= 0 && structure.atom_type[a] < AtomTypeCount);
  }
  const double fast = scorer.score(structure, {tables.kinds, tables.potential}, log);
  FUZZ_CHECK(std::isfinite(fast));
  if (structure.natoms <= 3000) {
    const double plain = plain::score(structure, tables.kinds, tables.potential, verbosity);
    FUZZ_CHECK(std::memcmp(&fast, &plain, sizeof fast) == 0);
    const double with_terms = scorer.score(structure, {tables.kinds, tables.potential, tables.form, &tables.terms});
    const double plain_terms =
        plain::score_with_terms(structure, tables.kinds, tables.potential, tables.terms, tables.form);
    FUZZ_CHECK(std::memcmp(&with_terms, &plain_terms, sizeof with_terms) == 0);
  }
  return 0;
}
