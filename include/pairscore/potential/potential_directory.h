#pragma once
// A potential directory and the names of its files.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pairscore/potential/potential_form.h"

namespace pairscore {

// The files a potential directory may hold: the atom-kind map and the pair
// counts (always), the form (when not classic), the residue statistics (for
// z-scores) and the counts of the form's terms.
constexpr std::string_view KindMapFileName = "amino.dat";
constexpr std::string_view PairCountsFileName = "kivex.1";
constexpr std::string_view FormFileName = "form.txt";
constexpr std::string_view StatisticsFileName = "residue-stats.txt";
// The tables derived from them, when compiled (pairscore-count --compile);
// and how the residue quality is made (see quality_definition.h).
constexpr std::string_view CompiledFileName = "compiled-potential.bin";
constexpr std::string_view QualityFileName = "quality.txt";
inline constexpr std::array<std::string_view, TermCount> TermFileNames = {"burial-counts.txt",
                                                                          "orientation-counts.txt", "local-counts.txt"};

// Where a potential's files are: "DIR/NAME", or the bare NAME (opened in the
// current directory) for the directory of no name.
class PotentialDirectory {
 public:
  // The current directory: the files by their bare names.
  PotentialDirectory() = default;
  explicit PotentialDirectory(std::string path) : path_(std::move(path)) {}

  // The potential the tools load: $DATADIR, taken as it is (an empty value is
  // the root directory), when it is set; else the first of `installed` that
  // holds a kind map and a pair-count file (the Python module's installed
  // potential; the programs give none); else the current directory. With
  // `below` ("refined"), that directory's subdirectory of the name.
  static PotentialDirectory by_default(const std::vector<std::string>& installed = {}, std::string_view below = {});

  // The directory that holds the file at `path` (the current one for a bare name).
  static PotentialDirectory holding(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return PotentialDirectory(path.substr(0, slash));  // "" for "/NAME": the root, as file() joins it
  }

  std::string file(std::string_view name) const {
    return path_ ? *path_ + "/" + std::string(name) : std::string(name);
  }
  std::string kind_map() const { return file(KindMapFileName); }
  std::string pair_counts() const { return file(PairCountsFileName); }
  std::string form() const { return file(FormFileName); }
  std::string statistics() const { return file(StatisticsFileName); }
  std::string compiled() const { return file(CompiledFileName); }
  std::string quality() const { return file(QualityFileName); }
  std::string term_counts(Term term) const { return file(TermFileNames[term_index(term)]); }
  // Every file a potential may hold there, whether or not it is there.
  std::vector<std::string> files() const {
    std::vector<std::string> all = {kind_map(), pair_counts(), form(), statistics(), compiled(), quality()};
    for (std::string_view term : TermFileNames) all.push_back(file(term));
    return all;
  }
  // How the directory is named in messages: its path, or "." for the current directory.
  std::string name() const { return path_ ? *path_ : "."; }
  // Whether it holds a kind map and a pair-count file that can be opened.
  bool has_potential() const;

 private:
  std::optional<std::string> path_;
};

}  // namespace pairscore
