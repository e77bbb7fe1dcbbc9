#pragma once
// A potential's tables as the library derives them from its text files,
// written once in binary, so that a start-up can read them instead of
// deriving them again. A compiled table is used only when its stamp says it
// was derived, by this version of the library and on a processor of this
// byte order, from files with exactly the bytes of the ones a start-up
// would read; otherwise the text is read as if it were not there.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pairscore/potential/pair_potential.h"
#include "pairscore/potential/residue_terms.h"

namespace pairscore {

// The files a potential is derived from, in the order of their stamps.
enum class SourceFile { KindMap, PairCounts, Form, BurialCounts, OrientationCounts, LocalCounts };
inline constexpr std::size_t SourceFileCount = 6;
inline constexpr std::array<std::string_view, SourceFileCount> SourceFileRoles = {
    "kind map", "pair counts", "form", "burial counts", "orientation counts", "local counts"};
inline constexpr SourceFile source_of(Term term) {
  return static_cast<SourceFile>(static_cast<int>(SourceFile::BurialCounts) + static_cast<int>(term));
}

// A source file's size and content hash, or that there was no such file;
// and, when it was safe to note, the file's identity (device, inode,
// modification and change times): a file that still has it has not been
// written since, and is not read again to be hashed.
struct FileIdentity {
  std::uint64_t device = 0, inode = 0, modified_ns = 0, changed_ns = 0;
  bool known() const { return inode != 0 || changed_ns != 0; }
  bool operator==(const FileIdentity&) const = default;
};
struct SourceStamp {
  bool present = false;
  std::uint64_t size = 0;
  std::uint64_t hash = 0;
  FileIdentity identity;
};
SourceStamp stamp_source(std::string_view bytes);
// The identity of the file at `path` as it is now, with its size; nothing
// when there is no such file.
std::optional<std::pair<FileIdentity, std::uint64_t>> identity_of(const std::string& path);

struct SourceStamps {
  std::array<SourceStamp, SourceFileCount> files;
  SourceStamp& of(SourceFile file) { return files[static_cast<std::size_t>(file)]; }
  const SourceStamp& of(SourceFile file) const { return files[static_cast<std::size_t>(file)]; }
};

// What a compiled table holds: the energies with the two orders of a kind
// pair pooled and apart, and the terms' tables.
struct CompiledTables {
  int nkind = 0;
  const PairPotentialTable* pooled = nullptr;
  const PairPotentialTable* apart = nullptr;
  const TermTables* terms = nullptr;
};

// Writes the compiled table of `tables`, derived from the files of
// `sources` (the CRC-32 of the pair-count file in `counts_crc`), to `path`
// (through a temporary file renamed into place, so that a reader sees the
// old table or the new one); throws std::runtime_error when it cannot be
// written.
void write_compiled_potential(const std::string& path, const SourceStamps& sources, std::uint32_t counts_crc,
                              const CompiledTables& tables);

// A compiled table as found on disk, its header read and checked against
// this library; the tables are read only when asked for.
class CompiledPotential {
 public:
  // The table at `path`, or why it cannot be used ("No such file or
  // directory", "written by another version of pairscore", ...).
  static CompiledPotential open(const std::string& path, std::string& problem);
  bool is_open() const { return fd_ >= 0; }
  ~CompiledPotential();
  CompiledPotential(CompiledPotential&& other) noexcept;
  CompiledPotential& operator=(CompiledPotential&&) = delete;

  const SourceStamps& sources() const { return sources_; }
  int nkind() const { return nkind_; }
  std::uint32_t counts_crc() const { return counts_crc_; }
  // The energies (pooled or apart) and the terms' tables into `energies`
  // and `terms`; false, and both untouched, when the file is damaged.
  bool read(bool pooled, PairPotentialTable& energies, TermTables& terms, std::string& problem) const;

 private:
  CompiledPotential() = default;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  SourceStamps sources_;
  int nkind_ = 0;
  std::uint32_t counts_crc_ = 0;
  std::uint64_t term_lengths_[TermCount] = {};
  std::uint64_t energies_hash_[2] = {};
  std::uint64_t terms_hash_ = 0;
};

}  // namespace pairscore
