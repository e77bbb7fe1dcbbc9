#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pairscore/chemistry/residue_table.h"
#include "pairscore/io/file_bytes.h"
#include "pairscore/io/log.h"

namespace pairscore {

// Room reserved up front; structures of any size grow beyond it.
constexpr int MaxAtoms = 5000;
constexpr int MaxResidues = 300;

// The structure being scored, as parallel arrays in file order.
struct Structure {
  std::vector<int> atom_residue;
  std::vector<AtomType> atom_type;
  std::vector<std::string> atom_name;
  std::vector<std::array<double, 3>> atom_xyz;
  std::vector<std::string> residue_name;
  // Where each residue comes from, for per-residue reports: chain, residue
  // number and insertion code as written (PDB columns 22, 23-26 and 27).
  std::vector<std::string> residue_chain, residue_number, residue_insertion;
  int natoms = 0;
  int nresidues = 0;
  // Atom records left out as another conformer than the one read.
  int alternates_skipped = 0;

  void clear();
  void add_residue(std::string_view name, std::string_view chain = {}, std::string_view number = {},
                   std::string_view insertion = {});
  void add_atom(AtomType type, std::string_view name, const std::array<double, 3>& xyz);
};

// The "ATOM" records of the first model of PDB text, one conformer of each
// position; with a verbose log, the lookups report the atoms left out.
void parse_pdb_text(std::string_view bytes, Structure& structure, const Log& log = {});

// True when the first line that is neither blank nor a comment begins with "data_".
bool looks_like_mmcif(std::string_view bytes);

// The _atom_site rows of group ATOM of the first model of mmCIF text, one
// conformer of each position; false when the text is not valid CIF.
bool parse_mmcif_text(std::string_view bytes, Structure& structure, const Log& log = {});

// What became of a file read for scoring.
enum class ReadOutcome { Read, Unreadable, NoResidues };

// The warning line a program writes for a file that cannot be scored
// ("Warning, Fail to open file: ...", "Warning, no ATOM records in file: ...").
std::string read_warning(ReadOutcome outcome, const std::string& path);

// Reads coordinate files: PDB text or mmCIF (see looks_like_mmcif), plain or
// gzip-compressed (recognised by the first two bytes). It owns the buffers
// that a file is read and decompressed into, reused from file to file; one
// reader serves one thread.
class StructureReader {
 public:
  // False when the file cannot be read; `structure` is then empty.
  bool read_file(const std::string& path, Structure& structure, const Log& log = {});
  // The same from file content in memory.
  bool read_bytes(std::string_view bytes, Structure& structure, const Log& log = {});
  // For a program: whether the file could be read and a residue was read from it.
  ReadOutcome read_for_scoring(const std::string& path, Structure& structure, const Log& log = {});
  // The same as the warning line for a file that cannot be scored, and
  // nothing when it holds a structure to score.
  std::optional<std::string> read_scorable(const std::string& path, Structure& structure, const Log& log = {});

  // The text of the last file read, decompressed (valid until the next read).
  std::string_view text() const { return text_; }

 private:
  ByteBuffer bytes_;
  ByteBuffer inflated_;
  std::string_view text_;
};

// One file with a reader of its own, for callers that read a file or two.
bool load_structure_file(const std::string& path, Structure& structure, const Log& log = {});

}  // namespace pairscore
