#include "pairscore/potential/potential.h"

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
  read_or_stop(counts_path, bytes);
  potential.take_counts(bytes.view(), counts_path, pooled, log);
  return potential;
}

Potential Potential::load_directory(const std::string& directory, bool pooled, const Log& log) {
  return load(directory + "/amino.dat", directory + "/kivex.1", pooled, log);
}

Potential Potential::parse(std::string_view kinds_text, const std::string& kinds_name, std::string_view counts_text,
                           const std::string& counts_name, bool pooled, const Log& log) {
  Potential potential;
  parse_kind_map(kinds_text, kinds_name, potential.kinds_, log);
  potential.take_counts(counts_text, counts_name, pooled, log);
  return potential;
}

Potential Potential::read(std::istream& kinds, std::istream& counts, bool pooled, const Log& log) {
  const std::string kinds_text = whole_stream(kinds, "amino.dat");
  const std::string counts_text = whole_stream(counts, "kivex.1");
  return parse(kinds_text, "amino.dat", counts_text, "kivex.1", pooled, log);
}

void Potential::take_counts(std::string_view text, const std::string& name, bool pooled, const Log& log) {
  if (log.verbose()) log.write("reading file: %s\n", name.c_str());
  parse_pair_counts(text, name, kinds_.nkind, counts_, log);
  rebuild(pooled);
}

void Potential::rebuild(bool pooled) {
  build_pair_potential(counts_, pooled, energies_);
  pooled_ = pooled;
}

}  // namespace pairscore
