/*
 * Reads a structure from a file or from bytes in memory and reports what went wrong in words. Both
 * entry points run read_text inside within_budget: the text is inflated if it is gzip, its format
 * is recognised, and the reader of that format hands its models to a sink. The text and the
 * buffers under it stay in the reader after a call, until finish_file or the next read. When the
 * shared memory budget is exceeded, the same read is started once more from the beginning, alone.
 */
#include "pairscore/structure/structure_reader.h"

#include <utility>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

#include "pairscore/io/byte_size.h"
#include "pairscore/io/gzip.h"
#include "readers.h"

namespace pairscore {

// One atom with three finite coordinates is enough for None; a model whose atoms all hold NaN or
// infinity counts as NoAtoms.
ReadProblem problem_of(const Structure& model) {
  if (model.nresidues == 0) return ReadProblem::NoResidue;
  for (const auto& xyz : model.atom_xyz)
    if (std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2])) return ReadProblem::None;
  return ReadProblem::NoAtoms;
}

std::string read_problem_text(const ReadResult& result) {
  switch (result.problem) {
    case ReadProblem::None: return {};
    case ReadProblem::CannotOpen:
    // An os_error of 0 means no cause was recorded, and strerror(0) would describe success, so EIO
    // stands in.
    case ReadProblem::ReadError: return std::strerror(result.os_error ? result.os_error : EIO);
    case ReadProblem::TooLarge:
      return "too large: more than " + std::to_string(result.max_file_bytes) + " bytes (" +
             byte_size_text(result.max_file_bytes) + "; PAIRSCORE_MAX_FILE_SIZE sets the limit)";
    case ReadProblem::OutOfMemory: return "out of memory";
    case ReadProblem::DamagedGzip: return "damaged or truncated gzip stream";
    case ReadProblem::CifSyntax: return result.detail.empty() ? "not valid CIF" : "not valid CIF: " + result.detail;
    case ReadProblem::CifNoHeader: return "CIF without its data_ block header (the text begins with a tag or loop_)";
    case ReadProblem::NoResidue: return "no ATOM records";
    case ReadProblem::NoAtoms: return "no protein atoms";
  }
  return {};
}

std::string read_warning(const ReadResult& result, const std::string& path) {
  switch (result.problem) {
    case ReadProblem::None: return {};
    case ReadProblem::CannotOpen: return "Fail to open file: " + path;
    case ReadProblem::NoResidue: return "no ATOM records in file: " + path;
    case ReadProblem::NoAtoms: return "no protein atoms in file: " + path;
    default: return "cannot read file: " + path + ": " + read_problem_text(result);
  }
}

void StructureReader::finish_file() {
  bytes_.shrink();
  inflated_.shrink();
  text_ = {};
  // The pointer is cleared as it is taken, so one begin_alone gets one end_alone. The buffers are
  // shrunk before that, while the turn is still held.
  if (alone_) std::exchange(alone_, nullptr)->end_alone();
}

template <typename Read>
ReadResult StructureReader::within_budget(Structure& structure, const ReadOptions& options, Read&& read) {
  finish_file();
  bytes_.charge_to(options.budget);
  inflated_.charge_to(options.budget);
  // Two nested tries, because a bad_alloc thrown by the second read, inside the inner handler,
  // would not reach a handler beside it.
  try {
    try {
      return read();
    } catch (const OverBudget&) {
      // Other files hold the bytes: this one is read again once they are done, alone.
      give_back(structure);
      options.budget->begin_alone();
      alone_ = options.budget;
      bytes_.charge_to(nullptr);
      inflated_.charge_to(nullptr);
      return read();
    }
  } catch (const std::bad_alloc&) {
    give_back(structure);
    return ReadResult::failed(ReadProblem::OutOfMemory);
  }
}

ReadResult StructureReader::read_bytes(std::string_view bytes, Structure& structure, const ReadOptions& options) {
  return within_budget(structure, options, [&] { return read_text(bytes, structure, options); });
}

ReadResult StructureReader::read_file(const std::string& path, Structure& structure, const ReadOptions& options) {
  return within_budget(structure, options, [&] {
    const FileRead read = read_file_into(path, bytes_, options.max_file_bytes);
    if (read.ok()) return read_text(bytes_.view(), structure, options);
    structure.clear();
    text_ = {};
    switch (read.status) {
      case FileRead::CannotOpen: return ReadResult::failed(ReadProblem::CannotOpen, read.os_error);
      case FileRead::TooLarge: return ReadResult::too_large(options.max_file_bytes);
      default: return ReadResult::failed(ReadProblem::ReadError, read.os_error);
    }
  });
}

// A new Structure is assigned because clear() would keep the vectors' capacity and reserve room
// again.
void StructureReader::give_back(Structure& structure) {
  // What the file took is given back for the files after it.
  structure = Structure();
  bytes_.release();
  inflated_.release();
  cif_places_ = {};
  text_ = {};
}

ReadResult StructureReader::read_text(std::string_view bytes, Structure& structure, const ReadOptions& options) {
  structure.clear();
  text_ = {};
  ReadResult result;
  if (is_gzip(bytes)) {
    switch (gunzip(bytes, inflated_, options.max_file_bytes)) {
      case Inflated::Ok: break;
      case Inflated::Damaged: return ReadResult::failed(ReadProblem::DamagedGzip);
      case Inflated::TooLarge: return ReadResult::too_large(options.max_file_bytes);
    }
    bytes = inflated_.view();
  } else if (bytes.size() > options.max_file_bytes) {
    return ReadResult::too_large(options.max_file_bytes);
  }
  text_ = bytes;
  result.format = format_of(bytes);
  // Without this check such a text would go to the PDB reader, which looks for ATOM records.
  if (result.format == FileFormat::Pdb && looks_like_headless_cif(bytes)) {
    result.problem = ReadProblem::CifNoHeader;
    return result;
  }
  // The first model, or every model to each_model. The file holds something
  // to score when a model read does.
  ReadProblem found = ReadProblem::NoResidue;
  // None outranks NoAtoms, which outranks NoResidue: models giving NoAtoms, None, NoAtoms leave
  // None. Without each_model the first model ends the read, so `structure` is not filled again.
  const ModelSink sink = [&](Structure& model) {
    const ReadProblem problem = problem_of(model);
    if (problem == ReadProblem::None || (problem == ReadProblem::NoAtoms && found == ReadProblem::NoResidue))
      found = problem;
    if (!options.each_model) return false;
    options.each_model(model);
    return options.all_models;
  };
  result.problem = result.format == FileFormat::Mmcif
                       ? read_mmcif_text(bytes, structure, options, sink, cif_places_, result.detail)
                       : read_pdb_text(bytes, structure, options, sink);
  // A problem of the reader itself, such as CifSyntax, takes precedence over what the models held.
  if (result.problem == ReadProblem::None) result.problem = found;
  return result;
}

}  // namespace pairscore
