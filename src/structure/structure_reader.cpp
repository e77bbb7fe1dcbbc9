#include "pairscore/structure/structure_reader.h"

#include <cerrno>

#include "pairscore/io/gzip.h"
#include "readers.h"

namespace pairscore {

ReadResult StructureReader::read_bytes(std::string_view bytes, Structure& structure, const ReadOptions& options) {
  structure.clear();
  if (is_gzip(bytes)) {
    if (!gunzip(bytes, inflated_)) return {ReadProblem::DamagedGzip};
    bytes = inflated_.view();
  }
  const ReadProblem problem = looks_like_mmcif(bytes) ? read_mmcif_text(bytes, structure, options)
                                                      : read_pdb_text(bytes, structure, options);
  if (problem != ReadProblem::None) return {problem};
  return {structure.nresidues == 0 ? ReadProblem::NoResidue : ReadProblem::None};
}

ReadResult StructureReader::read_file(const std::string& path, Structure& structure, const ReadOptions& options) {
  if (!read_file_into(path, bytes_)) {
    const int error = errno;
    structure.clear();
    return {ReadProblem::CannotOpen, error};
  }
  return read_bytes(bytes_.view(), structure, options);
}

}  // namespace pairscore
