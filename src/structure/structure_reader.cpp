#include "pairscore/structure/structure_reader.h"

#include <cerrno>

#include "pairscore/io/gzip.h"
#include "readers.h"

namespace pairscore {

ReadResult StructureReader::read_bytes(std::string_view bytes, Structure& structure, const ReadOptions& options) {
  structure.clear();
  text_ = {};
  if (is_gzip(bytes)) {
    if (!gunzip(bytes, inflated_)) return {ReadProblem::DamagedGzip};
    bytes = inflated_.view();
  }
  text_ = bytes;
  // The first model, or every model to each_model.
  bool any_residue = false;
  const ModelSink sink = [&](Structure& model) {
    any_residue = any_residue || model.nresidues > 0;
    if (!options.each_model) return false;
    options.each_model(model);
    return options.all_models;
  };
  const ReadProblem problem = looks_like_mmcif(bytes) ? read_mmcif_text(bytes, structure, options, sink, cif_places_)
                                                      : read_pdb_text(bytes, structure, options, sink);
  if (problem != ReadProblem::None) return {problem};
  return {any_residue ? ReadProblem::None : ReadProblem::NoResidue};
}

ReadResult StructureReader::read_file(const std::string& path, Structure& structure, const ReadOptions& options) {
  if (!read_file_into(path, bytes_)) {
    const int error = errno;
    structure.clear();
    text_ = {};
    return {ReadProblem::CannotOpen, error};
  }
  return read_bytes(bytes_.view(), structure, options);
}

}  // namespace pairscore
