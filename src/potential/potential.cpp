#include "pairscore/potential/potential.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "pairscore/io/file_bytes.h"
#include "pairscore/potential/potential_error.h"

namespace pairscore {

namespace {

// Into a buffer of whole pages, as large files are best read (no copy).
void read_or_throw(const std::string& path, ByteBuffer& bytes) {
  if (!read_file_into(path, bytes).ok()) throw PotentialError(PotentialError::Problem::CannotOpen, path);
}

bool file_exists(const std::string& path) {
  struct stat info;
  return !path.empty() && !(::stat(path.c_str(), &info) != 0 && errno == ENOENT);
}

// "NAME of N bytes, CRC-32 XXXXXXXX".
std::string stamp_text(const FileStamp& file) {
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", file.crc);
  return file.name + " of " + std::to_string(file.size) + " bytes, CRC-32 " + crc;
}

// The form of the form file at `path`; the classic form when there is none.
PotentialForm read_form(const std::string& path, const Log& log) {
  if (!file_exists(path)) return {};
  ByteBuffer bytes;
  read_or_throw(path, bytes);
  if (log.verbose()) log.write("reading file: %s\n", path.c_str());
  const PotentialForm form = parse_form(bytes.view(), path);
  if (log.verbose()) log.write("form: %s\n", form_summary(form).c_str());
  return form;
}

}  // namespace

PotentialForm read_form_file(const std::string& path) { return read_form(path, Log::quiet()); }

Potential Potential::load(const std::string& kinds_path, const std::string& counts_path, bool pooled,
                          const Log& log, const std::string& form_path) {
  return load_files(kinds_path, counts_path, form_path, PotentialDirectory::holding(counts_path), pooled, log);
}

Potential Potential::load_directory(const PotentialDirectory& directory, bool pooled, const Log& log,
                                    bool with_statistics) {
  Potential potential =
      load_files(directory.kind_map(), directory.pair_counts(), directory.form(), directory, pooled, log);
  if (with_statistics) potential.load_statistics(directory.statistics());
  return potential;
}

Potential Potential::load_files(const std::string& kinds_path, const std::string& counts_path,
                                const std::string& form_path, const PotentialDirectory& terms_directory, bool pooled,
                                const Log& log) {
  Potential potential;
  potential.kinds_ = read_kind_map(kinds_path, log);
  potential.kinds_name_ = kinds_path;
  potential.form_ = read_form(form_path, log);
  read_or_throw(counts_path, potential.counts_text_);
  potential.counts_name_ = counts_path;
  potential.build_energies(pooled, log);
  for (int t = 0; t < TermCount; ++t) {
    const Term term = static_cast<Term>(t);
    if (!potential.form_.has(term)) continue;
    const std::string path = terms_directory.term_counts(term);
    ByteBuffer term_bytes;
    read_or_throw(path, term_bytes);
    if (log.verbose()) log.write("reading file: %s\n", path.c_str());
    potential.term_counts_.of(term) = parse_term_counts(term_bytes.view(), term, path);
    potential.term_files_.push_back(stamp_of(TermFileNames[term_index(term)], term_bytes.view()));
  }
  potential.term_tables_ = build_term_tables(potential.term_counts_, potential.form_);
  return potential;
}

void Potential::build_energies(bool pooled, const Log& log) {
  if (log.verbose()) log.write("reading file: %s\n", counts_name_.c_str());
  // A file of the regular shape goes straight to the energies; any other
  // through the count table, read in the file's order for its messages.
  if (!build_pair_potential_from_text(counts_text_.view(), kinds_.nkind, pooled, energies_, form_)) {
    PairCountTable counts;
    parse_pair_counts(counts_text_.view(), counts_name_, kinds_.nkind, counts, log);
    build_pair_potential(counts, pooled, energies_, form_);
  }
  pooled_ = pooled;
}

void Potential::load_statistics(const std::string& path) {
  if (!file_exists(path)) return;
  ByteBuffer bytes;
  read_or_throw(path, bytes);
  ResidueStatistics statistics = parse_statistics(bytes.view(), path);
  if (!statistics.stamped_with(counts_text_.view())) {
    const std::uint32_t crc = crc32_of(counts_text_.view());
    char theirs[16], ours[16];
    std::snprintf(theirs, sizeof theirs, "%08x", statistics.counts_crc);
    std::snprintf(ours, sizeof ours, "%08x", crc);
    throw PotentialError(PotentialError::Problem::BadStatistics, path,
                         "they belong to another pair-count file (" + statistics.counts_name + " of " +
                             std::to_string(statistics.counts_size) + " bytes, CRC-32 " + theirs + "; " + counts_name_ +
                             " has " + std::to_string(counts_text_.view().size()) + " bytes, CRC-32 " + ours +
                             "); make them again with pairscore-count --residue-stats");
  }
  if (statistics.form != form_)
    throw PotentialError(PotentialError::Problem::BadStatistics, path,
                         "they belong to the form " + form_summary(statistics.form) + ", not " + form_summary(form_));
  // The terms' counts shape every residue's energy as much as the pair counts do.
  if (statistics.term_files != term_files_) {
    std::string theirs, ours;
    for (const FileStamp& file : statistics.term_files) theirs += (theirs.empty() ? "" : ", ") + stamp_text(file);
    for (const FileStamp& file : term_files_) ours += (ours.empty() ? "" : ", ") + stamp_text(file);
    throw PotentialError(PotentialError::Problem::BadStatistics, path,
                         "they belong to other term counts (" + (theirs.empty() ? "none named" : theirs) +
                             "; this potential has " + (ours.empty() ? "none" : ours) +
                             "); make them again with pairscore-count --residue-stats");
  }
  statistics_ = std::move(statistics);
}

void Potential::rebuild(bool pooled) {
  // The file was read once already: its messages are not written again.
  build_energies(pooled, Log::quiet());
}

std::uint32_t Potential::counts_crc() const { return crc32_of(counts_text_.view()); }

std::string pair_counts_of(const Potential& potential) {
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", potential.counts_crc());
  const std::string& path = potential.counts_path();
  const std::size_t slash = path.rfind('/');
  return (slash == std::string::npos ? path : path.substr(slash + 1)) + " CRC-32 " + crc;
}

std::string provenance_of(const Potential& potential) {
  return "form " + form_summary(potential.form()) + "; pair counts " + pair_counts_of(potential);
}

}  // namespace pairscore
