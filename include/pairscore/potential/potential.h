#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pairscore/io/file_bytes.h"
#include "pairscore/io/log.h"
#include "pairscore/potential/kind_map.h"
#include "pairscore/potential/pair_potential.h"
#include "pairscore/potential/compiled_potential.h"
#include "pairscore/potential/potential_directory.h"
#include "pairscore/potential/potential_form.h"
#include "pairscore/potential/residue_statistics.h"
#include "pairscore/potential/residue_terms.h"

namespace pairscore {

// What a scorer reads of a potential: the kinds of the atom types, the
// energies and the form (which pairs score).
struct ScoringTables {
  const KindMapTable& kinds;
  const PairPotentialTable& energies;
  PotentialForm form = {};
  // The energies of the form's residue-level terms; none without terms.
  const TermTables* terms = nullptr;
};

// A pair potential: the atom-kind map, the pair-count file's text (kept, so
// that the energies can be built again with the two orders of a kind pair
// pooled or apart), its form and the energy table. Loading writes its diagnostics to
// the log it is given and throws PotentialError when a file cannot be read
// or is malformed. Once loaded it is only read, and
// one potential can serve any number of scorers, in any number of threads.
class Potential {
 public:
  // The atom-kind map and the pair-count file at these paths, in the form
  // of the form file at `form_path` (the classic form when it is empty or no
  // such file exists), with the count files of the form's terms
  // (TermFileNames) from the pair-count file's directory.
  static Potential load(const std::string& kinds_path, const std::string& counts_path, bool pooled, const Log& log,
                        const std::string& form_path = {});
  // The kind map, the pair counts and, when they are there, the form, the
  // terms' counts and (`with_statistics`) the residue statistics of a
  // potential directory.
  static Potential load_directory(const PotentialDirectory& directory, bool pooled, const Log& log,
                                  bool with_statistics = true);
  static Potential load_directory(const std::string& directory, bool pooled, const Log& log) {
    return load_directory(PotentialDirectory(directory), pooled, log);
  }

  // Writes the compiled table of the potential in `directory` (its
  // CompiledFileName), derived from its text files, both ways of pooling
  // included; a later load of the directory reads the table instead of the
  // text while the files are those it was derived from. Throws
  // PotentialError when a file cannot be read, or when the pair-count file
  // is not of the regular shape (its start-ups report on it), and
  // std::runtime_error when the table cannot be written.
  static void compile(const PotentialDirectory& directory, const Log& log);

  // The energies again, pooled or not, from the counts kept.
  void rebuild(bool pooled);

  // Reads the residue statistics at `path` when there is such a file, and
  // keeps them; throws PotentialError (BadStatistics) when they belong to
  // another pair-count file or another form.
  void load_statistics(const std::string& path);
  // The statistics, when loaded and the two orders of a kind pair are pooled
  // (they are those of the pooled potential).
  const ResidueStatistics* statistics() const { return statistics_ && pooled_ ? &*statistics_ : nullptr; }

  bool pooled() const { return pooled_; }
  const KindMapTable& kinds() const { return kinds_; }
  const PairPotentialTable& energies() const { return energies_; }
  const PotentialForm& form() const { return form_; }
  // The energies of the form's terms (none for the terms it does not have).
  const TermTables& term_tables() const { return term_tables_; }
  // The files it was loaded from.
  const std::string& kinds_path() const { return kinds_name_; }
  const std::string& counts_path() const { return counts_name_; }
  // The CRC-32 and the size of the pair-count file's text: with the form,
  // what makes two totals comparable.
  std::uint32_t counts_crc() const;
  std::uint64_t counts_size() const;
  ScoringTables tables() const { return {kinds_, energies_, form_, form_.has_terms() ? &term_tables_ : nullptr}; }
  // A potential scores with its tables wherever tables are asked for.
  operator ScoringTables() const { return tables(); }

 private:
  static Potential load_files(const std::string& kinds_path, const std::string& counts_path,
                              const std::string& form_path, const PotentialDirectory& terms_directory, bool pooled,
                              const Log& log, bool compiled);
  void read_counts();
  // Which of the files a compiled table was made from is not the one at its
  // path now (of `paths`; `bytes` those read already, none for a file that
  // is not there, the pair counts read only when needed), or "" for none.
  std::string stale_source(const CompiledPotential& table, const std::array<std::string, SourceFileCount>& paths,
                           const std::array<const ByteBuffer*, SourceFileCount>& bytes);
  // The energies from the pair-count file's text in counts_text_, read for
  // the kind map already loaded; its diagnostics go to `log`.
  void build_energies(bool pooled, const Log& log);

  KindMapTable kinds_;
  ByteBuffer counts_text_;  // empty when the energies came from a compiled table
  std::string kinds_name_, counts_name_;
  PotentialForm form_;
  std::optional<ResidueStatistics> statistics_;
  PairPotentialTable energies_;
  TermTables term_tables_;
  std::vector<FileStamp> term_files_;  // the terms' count files read, in the order of Term
  bool pooled_ = true;
  bool regular_counts_ = false;  // the pair-count file read straight to the energies, with nothing to report
  // From a compiled table: the files it was made from, the CRC-32 of the pair counts.
  std::optional<SourceStamps> sources_;
  std::optional<std::uint32_t> compiled_counts_crc_;
  std::string compiled_name_;
};

// The pair-count file a potential's energies come from: "NAME CRC-32
// XXXXXXXX", NAME its file name without the folder.
std::string pair_counts_of(const Potential& potential);
// Where a potential's numbers come from, for the outputs that carry them:
// "form FORM; pair counts NAME CRC-32 XXXXXXXX". Two totals compare when
// these are the same.
std::string provenance_of(const Potential& potential);

}  // namespace pairscore
