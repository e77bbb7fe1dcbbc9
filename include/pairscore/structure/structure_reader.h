#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pairscore/io/file_bytes.h"
#include "pairscore/io/log.h"
#include "pairscore/structure/structure.h"

namespace pairscore {

// What to read of a coordinate file.
struct ReadOptions {
  // Every model of the file rather than the first (each read as a structure
  // of its own, with the rules of the first), handed to each_model one by one.
  bool all_models = false;
  // When set, every model read (the first, or all) is read into the
  // structure given to the reader and handed to this, in file order.
  std::function<void(Structure& model)> each_model = {};
  // Count the file's models into Structure::file_models (which reads the
  // whole file even when only the first model is wanted).
  bool count_models = false;
  // Fill Structure::records.
  bool records = false;
  // Read the residue names of ResidueAliases (MSE, HID, CYX, ...) as their
  // standard residues, and HETATM records of MSE as atoms; off by default.
  bool aliases = false;
  // Lookups report the atoms left out to this log when it is verbose.
  Log log = Log::quiet();
};

// Why a file gave no structure to score.
enum class ReadProblem {
  None,
  CannotOpen,   // no such file, no permission, a directory, a read error
  DamagedGzip,  // gzip magic, but a damaged or truncated stream
  CifSyntax,    // mmCIF that is not valid CIF
  NoResidue,    // read, but no residue in it (empty, text, only HETATM records, ...)
};

struct ReadResult {
  ReadProblem problem = ReadProblem::None;
  int os_error = 0;  // the system's error number, for CannotOpen
  bool ok() const { return problem == ReadProblem::None; }
};

// True when the first line that is neither blank nor a comment begins with "data_".
bool looks_like_mmcif(std::string_view bytes);

// Reads coordinate files: PDB text (ATOM records) or mmCIF (_atom_site rows
// of group ATOM; see looks_like_mmcif), plain or gzip-compressed (recognised
// by the first two bytes). Of a file it reads the first model, and of each
// position one conformer (the first alternate-location indicator met there).
// It owns the buffers a file is read and decompressed into, reused from file
// to file; one reader serves one thread.
class StructureReader {
 public:
  // The first model of the file at `path` into `structure` (emptied when the
  // file cannot be read); with options.each_model, each model in turn.
  // NoResidue when no model read holds a residue.
  ReadResult read_file(const std::string& path, Structure& structure, const ReadOptions& options = {});
  // The same from a file's content in memory.
  ReadResult read_bytes(std::string_view bytes, Structure& structure, const ReadOptions& options = {});

  // The text of the last file read, decompressed (valid until the next read).
  std::string_view text() const { return text_; }

 private:
  ByteBuffer bytes_;
  ByteBuffer inflated_;
  std::string_view text_;
  std::vector<std::uint64_t> cif_places_;  // room the mmCIF reader keeps from one file to the next
};

}  // namespace pairscore
