#include "pairscore/potential/potential.h"

#include <algorithm>
#include <istream>
#include <iterator>

#include "pairscore/io/file_bytes.h"
#include "pairscore/potential/startup_stop.h"

namespace pairscore {

namespace {

// Into a buffer of whole pages, as large files are best read (no copy).
void read_or_stop(const std::string& path, ByteBuffer& bytes) {
  if (!read_file_into(path, bytes)) stop_unreadable(path);
}

std::string whole_stream(std::istream& in, const char* name) {
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) stop_unreadable(name);
  return text;
}

}  // namespace

Potential Potential::load(const std::string& kinds_path, const std::string& counts_path, bool pooled,
                          const Log& log) {
  Potential potential;
  ByteBuffer bytes;
  read_or_stop(kinds_path, bytes);
  parse_kind_map(bytes.view(), kinds_path, potential.kinds_, log);
  read_or_stop(counts_path, potential.counts_text_);
  potential.counts_name_ = counts_path;
  potential.build_energies(pooled, log);
  return potential;
}

Potential Potential::load_directory(const std::string& directory, bool pooled, const Log& log) {
  return load(directory + "/amino.dat", directory + "/kivex.1", pooled, log);
}

Potential Potential::parse(std::string_view kinds_text, const std::string& kinds_name, std::string_view counts_text,
                           const std::string& counts_name, bool pooled, const Log& log) {
  Potential potential;
  parse_kind_map(kinds_text, kinds_name, potential.kinds_, log);
  std::copy(counts_text.begin(), counts_text.end(), potential.counts_text_.append_space(counts_text.size()));
  potential.counts_text_.commit(counts_text.size());
  potential.counts_name_ = counts_name;
  potential.build_energies(pooled, log);
  return potential;
}

Potential Potential::read(std::istream& kinds, std::istream& counts, bool pooled, const Log& log) {
  const std::string kinds_text = whole_stream(kinds, "amino.dat");
  const std::string counts_text = whole_stream(counts, "kivex.1");
  return parse(kinds_text, "amino.dat", counts_text, "kivex.1", pooled, log);
}

void Potential::build_energies(bool pooled, const Log& log) {
  if (log.verbose()) log.write("reading file: %s\n", counts_name_.c_str());
  // A file of the regular shape goes straight to the energies; any other
  // through the count table, read in the file's order for its messages.
  if (!build_pair_potential_from_text(counts_text_.view(), kinds_.nkind, pooled, energies_)) {
    PairCountTable counts;
    parse_pair_counts(counts_text_.view(), counts_name_, kinds_.nkind, counts, log);
    build_pair_potential(counts, pooled, energies_);
  }
  pooled_ = pooled;
}

void Potential::rebuild(bool pooled) {
  // The file was read once already: its messages are not written again.
  build_energies(pooled, Log::quiet());
}

PairCountTable Potential::counts() const {
  PairCountTable counts;
  parse_pair_counts(counts_text_.view(), counts_name_, kinds_.nkind, counts, Log::quiet());
  return counts;
}

}  // namespace pairscore
