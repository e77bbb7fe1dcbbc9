#include <optional>

#include "pairscore/io/file_bytes.h"
#include "pairscore/io/gzip.h"
#include "pairscore/structure/structure.h"

namespace pairscore {

bool StructureReader::read_bytes(std::string_view bytes, Structure& structure, const Log& log) {
  text_ = {};
  if (is_gzip(bytes)) {
    if (!gunzip(bytes, inflated_)) {
      structure.clear();
      return false;
    }
    bytes = inflated_.view();
  }
  text_ = bytes;
  if (looks_like_mmcif(bytes)) return parse_mmcif_text(bytes, structure, log);
  parse_pdb_text(bytes, structure, log);
  return true;
}

bool StructureReader::read_file(const std::string& path, Structure& structure, const Log& log) {
  if (!read_file_into(path, bytes_)) {
    structure.clear();
    text_ = {};
    return false;
  }
  return read_bytes(bytes_.view(), structure, log);
}

std::string read_warning(ReadOutcome outcome, const std::string& path) {
  switch (outcome) {
    case ReadOutcome::Unreadable: return "Warning, Fail to open file: " + path + "\n";
    case ReadOutcome::NoResidues: return "Warning, no ATOM records in file: " + path + "\n";
    case ReadOutcome::Read: break;
  }
  return {};
}

ReadOutcome StructureReader::read_for_scoring(const std::string& path, Structure& structure, const Log& log) {
  if (!read_file(path, structure, log)) return ReadOutcome::Unreadable;
  return structure.nresidues == 0 ? ReadOutcome::NoResidues : ReadOutcome::Read;
}

std::optional<std::string> StructureReader::read_scorable(const std::string& path, Structure& structure,
                                                          const Log& log) {
  const ReadOutcome outcome = read_for_scoring(path, structure, log);
  if (outcome == ReadOutcome::Read) return std::nullopt;
  return read_warning(outcome, path);
}

bool load_structure_file(const std::string& path, Structure& structure, const Log& log) {
  StructureReader reader;
  return reader.read_file(path, structure, log);
}

}  // namespace pairscore
