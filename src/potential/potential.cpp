#include "pairscore/potential/potential.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <tuple>

#include "pairscore/io/content_hash.h"
#include "pairscore/io/file_bytes.h"
#include "pairscore/potential/compiled_potential.h"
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

// The form of the form file at `path`, its bytes in `bytes`; the classic
// form (and no bytes) when there is none.
std::optional<PotentialForm> read_form(const std::string& path, const Log& log, ByteBuffer& bytes) {
  if (!file_exists(path)) return std::nullopt;
  read_or_throw(path, bytes);
  if (log.verbose()) log.write("reading file: %s\n", path.c_str());
  const PotentialForm form = parse_form(bytes.view(), path);
  if (log.verbose()) log.write("form: %s\n", form_summary(form).c_str());
  return form;
}

// The stamp of the file at `path`, with its identity when the file was
// the same before and after it was read and last changed more than two
// seconds ago (a file system with coarse times could give a file changed
// within the same tick the same times).
SourceStamp stamp_file(const std::string& path) {
  const auto before = identity_of(path);
  ByteBuffer bytes;
  read_or_throw(path, bytes);
  SourceStamp stamp = stamp_source(bytes.view());
  const auto after = identity_of(path);
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const std::uint64_t now_ns =
      static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
  constexpr std::uint64_t Tick = 2000000000u;
  if (before && after && before == after && after->second == stamp.size && after->first.changed_ns + Tick < now_ns &&
      after->first.modified_ns + Tick < now_ns)
    stamp.identity = after->first;
  return stamp;
}

void log_term_files(const PotentialForm& form, const PotentialDirectory& directory, const Log& log) {
  if (!log.verbose()) return;
  for (int t = 0; t < TermCount; ++t)
    if (form.has(static_cast<Term>(t)))
      log.write("reading file: %s\n", directory.term_counts(static_cast<Term>(t)).c_str());
}

}  // namespace

PotentialForm read_form_file(const std::string& path) {
  ByteBuffer bytes;
  return read_form(path, Log::quiet(), bytes).value_or(PotentialForm{});
}

Potential Potential::load(const std::string& kinds_path, const std::string& counts_path, bool pooled,
                          const Log& log, const std::string& form_path) {
  return load_files(kinds_path, counts_path, form_path, PotentialDirectory::holding(counts_path), pooled, log, true);
}

Potential Potential::load_directory(const PotentialDirectory& directory, bool pooled, const Log& log,
                                    bool with_statistics) {
  Potential potential =
      load_files(directory.kind_map(), directory.pair_counts(), directory.form(), directory, pooled, log, true);
  if (with_statistics) potential.load_statistics(directory.statistics());
  return potential;
}

Potential Potential::load_files(const std::string& kinds_path, const std::string& counts_path,
                                const std::string& form_path, const PotentialDirectory& terms_directory, bool pooled,
                                const Log& log, bool compiled) {
  Potential potential;
  ByteBuffer kinds_bytes, form_bytes;
  read_or_throw(kinds_path, kinds_bytes);
  parse_kind_map(kinds_bytes.view(), kinds_path, potential.kinds_, log);
  potential.kinds_name_ = kinds_path;
  const std::optional<PotentialForm> form = read_form(form_path, log, form_bytes);
  potential.form_ = form.value_or(PotentialForm{});
  potential.counts_name_ = counts_path;
  std::array<ByteBuffer, TermCount> term_bytes;
  for (int t = 0; t < TermCount; ++t) {
    const Term term = static_cast<Term>(t);
    if (!potential.form_.has(term)) continue;
    read_or_throw(terms_directory.term_counts(term), term_bytes[term_index(term)]);
    potential.term_files_.push_back(stamp_of(TermFileNames[term_index(term)], term_bytes[term_index(term)].view()));
  }
  // The pair-count file is named as read at the same place whether its text or a table stands for it.
  bool counts_named = false;
  auto name_counts = [&] {
    if (log.verbose() && !counts_named) log.write("reading file: %s\n", counts_path.c_str());
    counts_named = true;
  };
  const std::string compiled_path = terms_directory.compiled();
  if (compiled && file_exists(compiled_path)) {
    // A missing pair-count file stops the start-up as it does without a table.
    if (!identity_of(counts_path)) potential.read_counts();
    name_counts();
    std::string problem;
    const CompiledPotential table = CompiledPotential::open(compiled_path, problem);
    if (table.is_open()) {
      std::array<const ByteBuffer*, SourceFileCount> bytes{&kinds_bytes, nullptr, form ? &form_bytes : nullptr};
      std::array<std::string, SourceFileCount> paths{kinds_path, counts_path, form_path};
      for (int t = 0; t < TermCount; ++t)
        if (potential.form_.has(static_cast<Term>(t))) {
          const auto k = static_cast<std::size_t>(source_of(static_cast<Term>(t)));
          bytes[k] = &term_bytes[static_cast<std::size_t>(t)];
          paths[k] = terms_directory.term_counts(static_cast<Term>(t));
        }
      problem = potential.stale_source(table, paths, bytes);
      if (problem.empty() && table.nkind() != potential.kinds_.nkind) problem = "made for another kind map";
      if (problem.empty() && table.read(pooled, potential.energies_, potential.term_tables_, problem)) {
        if (log.verbose()) log.write("energies: from the compiled table %s\n", compiled_path.c_str());
        log_term_files(potential.form_, terms_directory, log);
        potential.sources_ = table.sources();
        potential.compiled_name_ = compiled_path;
        potential.compiled_counts_crc_ = table.counts_crc();
        potential.pooled_ = pooled;
        return potential;
      }
    }
    if (log.verbose())
      log.write("energies: from the text, not from the compiled table %s (%s)\n", compiled_path.c_str(),
                problem.c_str());
  }
  if (potential.counts_text_.size() == 0) potential.read_counts();
  name_counts();
  potential.build_energies(pooled, log);
  log_term_files(potential.form_, terms_directory, log);
  TermCounts term_counts;
  for (int t = 0; t < TermCount; ++t) {
    const Term term = static_cast<Term>(t);
    if (potential.form_.has(term))
      term_counts.of(term) =
          parse_term_counts(term_bytes[term_index(term)].view(), term, terms_directory.term_counts(term));
  }
  potential.term_tables_ = build_term_tables(term_counts, potential.form_);
  return potential;
}

void Potential::read_counts() { read_or_throw(counts_name_, counts_text_); }

std::string Potential::stale_source(const CompiledPotential& table, const std::array<std::string, SourceFileCount>& paths,
                                    const std::array<const ByteBuffer*, SourceFileCount>& bytes) {
  for (std::size_t k = 0; k < SourceFileCount; ++k) {
    const SourceStamp& then = table.sources().files[k];
    const bool counts = static_cast<SourceFile>(k) == SourceFile::PairCounts;
    const bool present = counts || bytes[k] != nullptr;
    const std::string role(SourceFileRoles[k]);
    if (then.present != present) return present ? "made without a " + role + " file" : "made with a " + role + " file";
    if (!present) continue;
    // A file not written since the table was made is the file it was made from.
    if (then.identity.known())
      if (const auto now = identity_of(paths[k]); now && now->first == then.identity && now->second == then.size)
        continue;
    std::uint64_t size = 0, hash = 0;
    if (counts) {
      // Hashed as it is read, not held: the table will stand for it.
      const auto hashed = file_content_hash(paths[k]);
      if (!hashed) read_counts();  // stops as the text's reading would
      std::tie(size, hash) = hashed ? *hashed : std::pair(std::uint64_t{0}, std::uint64_t{0});
    } else {
      const SourceStamp stamp = stamp_source(bytes[k]->view());
      size = stamp.size, hash = stamp.hash;
    }
    if (size != then.size || hash != then.hash) return "made from another " + role + " file";
  }
  return {};
}

void Potential::compile(const PotentialDirectory& directory, const Log& log) {
  const Potential pooled =
      load_files(directory.kind_map(), directory.pair_counts(), directory.form(), directory, true, log, false);
  // A start-up from the table must say all that one from the text would.
  if (!pooled.regular_counts_)
    throw PotentialError(PotentialError::Problem::BadCompile, directory.pair_counts(),
                         "it is not of the regular shape (pairscore -V says where), so it is read as text at each start");
  Potential apart = pooled;
  apart.rebuild(false);
  SourceStamps sources;
  sources.of(SourceFile::KindMap) = stamp_file(directory.kind_map());
  sources.of(SourceFile::PairCounts) = stamp_file(directory.pair_counts());
  if (file_exists(directory.form())) sources.of(SourceFile::Form) = stamp_file(directory.form());
  for (int t = 0; t < TermCount; ++t)
    if (pooled.form_.has(static_cast<Term>(t)))
      sources.of(source_of(static_cast<Term>(t))) = stamp_file(directory.term_counts(static_cast<Term>(t)));
  // The files must still be those the tables were derived from.
  if (sources.of(SourceFile::PairCounts).hash != content_hash(pooled.counts_text_.view()))
    throw PotentialError(PotentialError::Problem::BadCompile, directory.pair_counts(), "it changed while being read");
  write_compiled_potential(directory.compiled(), sources, pooled.counts_crc(),
                           {pooled.kinds_.nkind, &pooled.energies_, &apart.energies_, &pooled.term_tables_});
}

void Potential::build_energies(bool pooled, const Log& log) {
  // A file of the regular shape goes straight to the energies; any other
  // through the count table, read in the file's order for its messages.
  regular_counts_ = build_pair_potential_from_text(counts_text_.view(), kinds_.nkind, pooled, energies_, form_);
  if (!regular_counts_) {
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
  if (statistics.counts_size != counts_size() || statistics.counts_crc != counts_crc()) {
    const std::uint32_t crc = counts_crc();
    char theirs[16], ours[16];
    std::snprintf(theirs, sizeof theirs, "%08x", statistics.counts_crc);
    std::snprintf(ours, sizeof ours, "%08x", crc);
    throw PotentialError(PotentialError::Problem::BadStatistics, path,
                         "they belong to another pair-count file (" + statistics.counts_name + " of " +
                             std::to_string(statistics.counts_size) + " bytes, CRC-32 " + theirs + "; " + counts_name_ +
                             " has " + std::to_string(counts_size()) + " bytes, CRC-32 " + ours +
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

namespace {

// Whether two tables were made from files of the same contents.
bool same_sources(const SourceStamps& a, const SourceStamps& b) {
  for (std::size_t k = 0; k < SourceFileCount; ++k)
    if (a.files[k].present != b.files[k].present || a.files[k].size != b.files[k].size ||
        a.files[k].hash != b.files[k].hash)
      return false;
  return true;
}

}  // namespace

void Potential::rebuild(bool pooled) {
  if (counts_text_.size() == 0) {
    // From a compiled table: its other pooling, while the table is still the one read at the start.
    std::string problem;
    const CompiledPotential table = CompiledPotential::open(compiled_name_, problem);
    PairPotentialTable energies;
    TermTables terms;
    if (table.is_open() && same_sources(table.sources(), *sources_) && table.read(pooled, energies, terms, problem)) {
      energies_ = std::move(energies);
      pooled_ = pooled;
      return;
    }
    // Else from the text, which must be the one the table was made from.
    read_counts();
    const SourceStamp& then = sources_->of(SourceFile::PairCounts);
    const SourceStamp now = stamp_source(counts_text_.view());
    if (now.size != then.size || now.hash != then.hash) {
      counts_text_.clear();
      throw PotentialError(PotentialError::Problem::BadCompile, counts_name_,
                           "it has changed since the compiled table read at the start was made from it");
    }
  }
  // The file was read once already: its messages are not written again.
  build_energies(pooled, Log::quiet());
}

std::uint32_t Potential::counts_crc() const {
  return compiled_counts_crc_ ? *compiled_counts_crc_ : crc32_of(counts_text_.view());
}

std::uint64_t Potential::counts_size() const {
  return sources_ ? sources_->of(SourceFile::PairCounts).size : counts_text_.view().size();
}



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
