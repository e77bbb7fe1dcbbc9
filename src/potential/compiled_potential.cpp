/*
 * Stores a potential's ready-made energy and term tables in one binary file and loads them again.
 * Writing fills a header with source stamps, lengths and hashes, then puts header and tables in a
 * temporary file that is renamed into place. Opening checks the header and the file's size but not
 * the tables' contents; read() checks those against the hashes kept from the header, through a
 * descriptor the object owns. Writing reports failure by exception, opening and reading by a text
 * in problem.
 */
#include "pairscore/potential/compiled_potential.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "pairscore/io/content_hash.h"

namespace pairscore {

namespace {

// Bumped whenever the layout, or the way an energy is derived, changes.
constexpr std::uint64_t FormatVersion = 1;
constexpr char Magic[8] = {'p', 's', 'c', 'o', 'm', 'p', 'o', 't'};
// On a machine of the opposite byte order this reads back as 0x0807060504030201, so the comparison
// in open() fails.
constexpr std::uint64_t ByteOrderMark = 0x0102030405060708ULL;

// The header, word by word; the tables follow it: pooled energies,
// energies apart, each term's table.
struct Header {
  // The struct goes to the file as it lies in memory. Eight characters followed only by 64-bit
  // words leave no padding, and any change of members or their order changes the format.
  char magic[8];
  std::uint64_t version, byte_order, library, max_kinds, bins, nkind;
  // present, size, hash, device, inode, modified, changed
  std::uint64_t sources[SourceFileCount][7];
  std::uint64_t counts_crc;
  std::uint64_t energies_length;  // floats, for each of the two
  std::uint64_t term_lengths[TermCount];
  std::uint64_t energies_hash[2];  // pooled, apart
  std::uint64_t terms_hash;
};

std::uint64_t library_stamp() { return content_hash(PAIRSCORE_VERSION); }

// The first nkind rows of first kinds: the rest of the table is zeros.
std::uint64_t energies_length(int nkind) {
  // The count is in floats, not bytes; callers multiply by sizeof(float).
  return static_cast<std::uint64_t>(nkind) * MaxKinds * DistanceBinCount;
}

std::string_view bytes_of(const float* values, std::uint64_t count) {
  return {reinterpret_cast<const char*>(values), static_cast<std::size_t>(count * sizeof(float))};
}

// The order of the tables counts: two tables with hashes a and b give 31a + b, modulo 2^64. Writer
// and reader must therefore go through them alike.
std::uint64_t hash_of_terms(const TermTables& terms) {
  std::uint64_t hash = 0;
  for (const std::vector<float>& table : terms.energies)
    hash = hash * 31 + content_hash(bytes_of(table.data(), table.size()));
  return hash;
}

// Closes the descriptor on each way out of open(), early returns included.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// write() may take only part of the bytes, so the rest is offered again; a call interrupted by a
// signal is repeated. On false, part of the bytes may already be in the file.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// Reads exactly size bytes or fails; reaching the end of the file early counts as failure. pread()
// takes its own offset and leaves the descriptor's position alone, so reads don't depend on
// earlier ones.
bool read_all(int fd, void* into, std::size_t size, off_t at) {
  auto* p = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t got = ::pread(fd, p, size, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    at += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

// Stamps contents already in memory; the file identity is left empty, as bytes alone don't tell
// it.
SourceStamp stamp_source(std::string_view bytes) { return {true, bytes.size(), content_hash(bytes), {}}; }

// Gives device, inode and both times in nanoseconds, with the size beside them, without reading
// the contents; nothing when stat() fails.
std::optional<std::pair<FileIdentity, std::uint64_t>> identity_of(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  auto ns = [](const timespec& t) {
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
  };
  return std::pair{FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                                ns(info.st_mtim), ns(info.st_ctim)},
                   static_cast<std::uint64_t>(info.st_size)};
}

void write_compiled_potential(const std::string& path, const SourceStamps& sources, std::uint32_t counts_crc,
                              const CompiledTables& tables) {
  Header header{};
  std::memcpy(header.magic, Magic, sizeof Magic);
  header.version = FormatVersion;
  header.byte_order = ByteOrderMark;
  header.library = library_stamp();
  header.max_kinds = MaxKinds;
  header.bins = DistanceBinCount;
  header.nkind = static_cast<std::uint64_t>(tables.nkind);
  for (std::size_t k = 0; k < SourceFileCount; ++k) {
    const SourceStamp& file = sources.files[k];
    // open() unpacks these seven words by position, so the order must be the same in both places.
    const std::uint64_t words[7] = {file.present,         file.size,         file.hash,
                                    file.identity.device, file.identity.inode, file.identity.modified_ns,
                                    file.identity.changed_ns};
    std::memcpy(header.sources[k], words, sizeof words);
  }
  header.counts_crc = counts_crc;
  const std::uint64_t length = energies_length(tables.nkind);
  header.energies_length = length;
  for (int t = 0; t < TermCount; ++t) header.term_lengths[t] = tables.terms->energies[static_cast<std::size_t>(t)].size();
  // Only the rows of the first nkind kinds are hashed, the same bytes that are written below and
  // hashed again in read().
  header.energies_hash[0] = content_hash(bytes_of(tables.pooled->values.data(), length));
  header.energies_hash[1] = content_hash(bytes_of(tables.apart->values.data(), length));
  header.terms_hash = hash_of_terms(*tables.terms);

  // The process id keeps two writing processes off each other's temporary file. It lies in the
  // directory of path, so the rename replaces the old file in one step and a reader finds either
  // the old table or the new one.
  const std::string temporary = path + ".part" + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
  bool written = write_all(fd, {reinterpret_cast<const char*>(&header), sizeof header}) &&
                 write_all(fd, bytes_of(tables.pooled->values.data(), length)) &&
                 write_all(fd, bytes_of(tables.apart->values.data(), length));
  for (const std::vector<float>& table : tables.terms->energies)
    written = written && write_all(fd, bytes_of(table.data(), table.size()));
  // Saved here because close() and unlink() may change errno.
  const int write_error = errno;
  // close() can be the first to report a failed write, so its result counts as well.
  if (::close(fd) != 0 && written) written = false;
  if (!written) {
    const int error = write_error ? write_error : errno;
    ::unlink(temporary.c_str());
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(error ? error : ENOSPC));
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(error));
  }
}

CompiledPotential::~CompiledPotential() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so its destructor doesn't close the descriptor taken over here.
CompiledPotential::CompiledPotential(CompiledPotential&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      sources_(other.sources_),
      nkind_(other.nkind_),
      counts_crc_(other.counts_crc_),
      terms_hash_(other.terms_hash_) {
  std::memcpy(term_lengths_, other.term_lengths_, sizeof term_lengths_);
  std::memcpy(energies_hash_, other.energies_hash_, sizeof energies_hash_);
}

// Each check relies on those before it: the header's words mean something only once the magic,
// version and byte order match. A failure fills problem and returns a table without a usable
// descriptor.
CompiledPotential CompiledPotential::open(const std::string& path, std::string& problem) {
  CompiledPotential table;
  // Not blocking: a FIFO in a table's place is refused below, not waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    problem = std::strerror(errno);
    return table;
  }
  const Descriptor file{fd};
  struct stat info;
  Header header;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    problem = "not a regular file";
    return table;
  }
  if (!read_all(fd, &header, sizeof header, 0) || std::memcmp(header.magic, Magic, sizeof Magic) != 0) {
    problem = "not a compiled potential";
    return table;
  }
  if (header.version != FormatVersion || header.byte_order != ByteOrderMark) {
    problem = "written in another format or byte order";
    return table;
  }
  if (header.library != library_stamp()) {
    problem = "written by another version of pairscore";
    return table;
  }
  // The range of nkind is settled before it is narrowed to int and used to compute lengths.
  if (header.max_kinds != MaxKinds || header.bins != DistanceBinCount || header.nkind < 1 ||
      header.nkind > MaxKinds) {
    problem = "written for another size of table";
    return table;
  }
  const std::uint64_t length = energies_length(static_cast<int>(header.nkind));
  std::uint64_t expected = sizeof header + 2 * length * sizeof(float);
  bool lengths_fit = header.energies_length == length;
  for (std::uint64_t term_length : header.term_lengths) {
    // A huge length could wrap the sum round to the right size, so each is also held to the file's
    // size; read() can then size its vectors by them.
    lengths_fit = lengths_fit && term_length <= static_cast<std::uint64_t>(info.st_size);
    expected += term_length * sizeof(float);
  }
  if (!lengths_fit || expected != static_cast<std::uint64_t>(info.st_size)) {
    problem = "damaged: its lengths do not add up to its size";
    return table;
  }
  for (std::size_t k = 0; k < SourceFileCount; ++k) {
    const std::uint64_t* w = header.sources[k];
    table.sources_.files[k] = {w[0] != 0, w[1], w[2], {w[3], w[4], w[5], w[6]}};
  }
  table.size_ = static_cast<std::uint64_t>(info.st_size);
  table.nkind_ = static_cast<int>(header.nkind);
  table.counts_crc_ = static_cast<std::uint32_t>(header.counts_crc);
  std::memcpy(table.term_lengths_, header.term_lengths, sizeof table.term_lengths_);
  std::memcpy(table.energies_hash_, header.energies_hash, sizeof table.energies_hash_);
  table.terms_hash_ = header.terms_hash;
  // The local descriptor closes on return, so the table needs its own. It stays on the file
  // checked here even if another is renamed over path later.
  table.fd_ = ::dup(fd);
  if (table.fd_ < 0) problem = std::strerror(errno);
  return table;
}

// On false, energies and terms keep what they held and problem says why.
bool CompiledPotential::read(bool pooled, PairPotentialTable& energies, TermTables& terms,
                             std::string& problem) const {
  // Read into fresh tables, handed over only once every hash has matched.
  PairPotentialTable read_energies;
  TermTables read_terms;
  const std::uint64_t length = energies_length(nkind_);
  // The pooled energies follow the header directly; the others start length floats later.
  const off_t energies_at = static_cast<off_t>(sizeof(Header) + (pooled ? 0 : length * sizeof(float)));
  if (!read_all(fd_, read_energies.values.data(), length * sizeof(float), energies_at) ||
      content_hash(bytes_of(read_energies.values.data(), length)) != energies_hash_[pooled ? 0 : 1]) {
    problem = "damaged: its energies are not those it was written with";
    return false;
  }
  // The term tables come after both energy tables, whichever of the two was asked for.
  off_t at = static_cast<off_t>(sizeof(Header) + 2 * length * sizeof(float));
  for (int t = 0; t < TermCount; ++t) {
    std::vector<float>& table = read_terms.energies[static_cast<std::size_t>(t)];
    table.resize(term_lengths_[t]);
    if (!read_all(fd_, table.data(), table.size() * sizeof(float), at)) {
      problem = "damaged: it ends early";
      return false;
    }
    at += static_cast<off_t>(table.size() * sizeof(float));
  }
  // One hash covers all term tables, so it can be compared only after the last is read.
  if (hash_of_terms(read_terms) != terms_hash_) {
    problem = "damaged: its term tables are not those it was written with";
    return false;
  }
  energies = std::move(read_energies);
  terms = std::move(read_terms);
  return true;
}

}  // namespace pairscore
