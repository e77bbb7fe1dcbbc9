#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pairscore/io/file_bytes.h"
#include "pairscore/io/log.h"
#include "pairscore/structure/structure.h"

namespace pairscore {

// The most bytes of a coordinate file that a reader takes by default (after
// decompression): 4 GiB.
constexpr std::uint64_t DefaultMaxFileBytes = std::uint64_t{4} << 30;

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
  // Fill Structure::hetero_xyz: where the atoms of HETATM records lie (but
  // waters'), the ligands, hemes and metals that are not scored.
  bool hetero_atoms = false;
  // Fill Structure::records (mmCIF is then read through gemmi's CIF
  // document, whose rows the records name, as the structure writer takes them).
  bool records = false;
  // Read the residue names of ResidueAliases (MSE, HID, CYX, ...) as their
  // standard residues, and HETATM records of MSE as atoms; off by default.
  bool aliases = false;
  // Lookups report the atoms left out to this log when it is verbose.
  Log log = Log::quiet();
  // A file with more bytes than this (after decompression) is not read: TooLarge.
  std::uint64_t max_file_bytes = DefaultMaxFileBytes;
  // The bytes that the readers of several threads share (max_file_bytes of
  // them, for all the files read at once), or none. A reader that cannot
  // grow its buffers within it gives back what it holds, waits until no file
  // holds any, and reads the file alone; every reader that shares a budget
  // calls finish_file() when it is done with a file.
  ByteBudget* budget = nullptr;
};

// Why a file gave no structure to score.
enum class ReadProblem {
  None,
  CannotOpen,   // the file cannot be opened: no such file, no permission
  ReadError,    // opened, but reading it failed: a directory, an I/O error
  TooLarge,     // more bytes than ReadOptions::max_file_bytes, after decompression
  OutOfMemory,  // no memory for its bytes or its atoms
  DamagedGzip,  // gzip magic, but a damaged or truncated stream
  CifSyntax,    // mmCIF that is not valid CIF
  CifNoHeader,  // CIF without its data_ block header: the text begins with a tag or loop_
  NoResidue,    // read, but no residue in it (empty, text, only HETATM records, ...)
  NoAtoms,      // residues, but no atom to score (DNA alone, waters as ATOM, coordinates that are not numbers)
};

// Whether a problem means that the file holds nothing to score (it was read,
// and is not a structure the potential scores), rather than that it could
// not be read.
constexpr bool nothing_to_score(ReadProblem problem) {
  return problem == ReadProblem::NoResidue || problem == ReadProblem::NoAtoms;
}

// The formats a coordinate file can be in.
enum class FileFormat { Pdb, Mmcif };

struct ReadResult {
  ReadProblem problem = ReadProblem::None;
  int os_error = 0;       // the system's error number, for CannotOpen and ReadError
  std::string detail;     // for CifSyntax, what the CIF parser found wrong
  FileFormat format = FileFormat::Pdb;  // what the text was read as
  std::uint64_t max_file_bytes = 0;     // for TooLarge, the limit it is over
  bool ok() const { return problem == ReadProblem::None; }

  static ReadResult failed(ReadProblem problem, int os_error = 0) {
    ReadResult result;
    result.problem = problem;
    result.os_error = os_error;
    return result;
  }
  static ReadResult too_large(std::uint64_t limit) {
    ReadResult result = failed(ReadProblem::TooLarge);
    result.max_file_bytes = limit;
    return result;
  }
};

// Why a file could not be read, in a few words for a message ("damaged or
// truncated gzip stream", "Is a directory", "too large: ..."); the same text
// for the programs and the Python module. Empty for None.
std::string read_problem_text(const ReadResult& result);

// What the programs say of a file that cannot be scored, without their
// "Warning, ": "Fail to open file: PATH" when it cannot be opened, "no ATOM
// records in file: PATH" or "no protein atoms in file: PATH" when it holds
// nothing to score, and "cannot read file: PATH: REASON" (read_problem_text)
// when it was opened but could not be read as a structure. Empty for None.
std::string read_warning(const ReadResult& result, const std::string& path);

// What a model read holds: None, NoResidue (no residue) or NoAtoms (no atom
// with finite coordinates, so nothing that a pair could be made of).
ReadProblem problem_of(const Structure& model);

// The format of a text: mmCIF when the first line that is neither blank nor
// a comment begins with "data_", else PDB text.
FileFormat format_of(std::string_view bytes);

// True when the first line that is neither blank nor a comment begins with "data_".
bool looks_like_mmcif(std::string_view bytes);

// True when the first line that is neither blank nor a comment begins with a
// CIF tag ("_") or "loop_": CIF whose data_ line is missing.
bool looks_like_headless_cif(std::string_view bytes);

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
  // NoResidue when no model read holds a residue, NoAtoms when some do but
  // none holds an atom to score. Running out of memory on the file (in
  // each_model too) is OutOfMemory, and the reader's buffers are given back.
  ReadResult read_file(const std::string& path, Structure& structure, const ReadOptions& options = {});
  // The same from a file's content in memory.
  ReadResult read_bytes(std::string_view bytes, Structure& structure, const ReadOptions& options = {});

  // The text of the last file read, decompressed (valid until the next read
  // or finish_file()).
  std::string_view text() const { return text_; }

  // Done with the last file: the buffers' pages beyond what small files need
  // are given back, with what they took of a budget.
  void finish_file();

  StructureReader() = default;
  // The reader moved from holds no budget: only one of the two ends reading alone.
  StructureReader(StructureReader&& other) noexcept
      : bytes_(std::move(other.bytes_)),
        inflated_(std::move(other.inflated_)),
        text_(std::exchange(other.text_, {})),
        cif_places_(std::move(other.cif_places_)),
        alone_(std::exchange(other.alone_, nullptr)) {}
  StructureReader& operator=(StructureReader&&) = delete;
  ~StructureReader() { finish_file(); }

 private:
  ReadResult read_text(std::string_view bytes, Structure& structure, const ReadOptions& options);
  // read(options) once within the budget, or again alone when it is spent.
  template <typename Read>
  ReadResult within_budget(Structure& structure, const ReadOptions& options, Read&& read);
  void give_back(Structure& structure);

  ByteBuffer bytes_;
  ByteBuffer inflated_;
  std::string_view text_;
  std::vector<std::uint64_t> cif_places_;  // room the mmCIF reader keeps from one file to the next
  ByteBudget* alone_ = nullptr;            // the budget this reader reads alone in, if any
};

}  // namespace pairscore
