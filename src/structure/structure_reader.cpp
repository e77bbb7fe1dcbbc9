#include <optional>

#include "pairscore/io/file_bytes.h"
#include "pairscore/io/gzip.h"
#include "pairscore/structure/structure.h"

namespace pairscore {

bool StructureReader::read_bytes(std::string_view bytes, Structure& structure, const Log& log) {
  if (is_gzip(bytes)) {
    if (!gunzip(bytes, inflated_)) {
      structure.clear();
      return false;
    }
    bytes = inflated_.view();
  }
  if (looks_like_mmcif(bytes)) return parse_mmcif_text(bytes, structure, log);
  parse_pdb_text(bytes, structure, log);
  return true;
}

bool StructureReader::read_file(const std::string& path, Structure& structure, const Log& log) {
  if (!read_file_into(path, bytes_)) {
    structure.clear();
    return false;
  }
  return read_bytes(bytes_.view(), structure, log);
}

std::optional<std::string> StructureReader::read_scorable(const std::string& path, Structure& structure,
                                                          const Log& log) {
  if (!read_file(path, structure, log)) return "Warning, Fail to open file: " + path + "\n";
  if (structure.nresidues == 0) return "Warning, no ATOM records in file: " + path + "\n";
  return std::nullopt;
}

bool load_structure_file(const std::string& path, Structure& structure, const Log& log) {
  StructureReader reader;
  return reader.read_file(path, structure, log);
}

}  // namespace pairscore
