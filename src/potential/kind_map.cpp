#include "pairscore/potential/kind_map.h"

#include <cstdio>

#include "pairscore/io/file_bytes.h"
#include "pairscore/io/line_pieces.h"
#include "pairscore/io/number_parser.h"
#include "pairscore/potential/potential_error.h"

namespace pairscore {

namespace {

struct KindMapEntry {
  std::string_view residue;
  std::string_view atom;
  int kind_field = 0;
  int polar_field = 0;
};

// "%s %s %d %d" on the text after the first four characters; false when any
// of the four fields is missing or out of range.
bool scan_entry(std::string_view line, KindMapEntry& entry) {
  const char* p = line.data() + 4;
  const char* end = line.data() + line.size();
  return (p = parse_word(p, end, entry.residue)) && (p = parse_word(p, end, entry.atom)) &&
         (p = parse_int(p, end, entry.kind_field)) && parse_int(p, end, entry.polar_field);
}

}  // namespace

void parse_kind_map(std::string_view bytes, const std::string& path, KindMapTable& map, const Log& log) {
  LinePieces lines(bytes);
  std::string_view line;
  lines.next(LineBufferSize, line);  // the first line is a title
  map.nkind = 0;
  map.npolar = 0;
  if (log.verbose()) log.write("reading file: %s\n", path.c_str());
  while (lines.next(LineBufferSize, line)) {
    if (line.starts_with("END")) break;
    if (!line.starts_with("ATOM ")) continue;
    KindMapEntry entry;
    if (!scan_entry(line, entry)) continue;
    AtomType type = lookup_atom_type(entry.residue, entry.atom, log);
    if (type < 0) continue;
    if (entry.kind_field == 0) {
      if (map.nkind == MaxKinds) throw PotentialError(PotentialError::Problem::TooManyKinds, path);
      ++map.nkind;
      if (entry.polar_field > 0) ++map.npolar;
    } else if (map.nkind == 0) {
      continue;  // joins no kind: none has been started
    }
    map.kind_of_type[type] = map.nkind - 1;
  }
  if (log.verbose()) log.write("nkind: %d; npolar: %d\n", map.nkind, map.npolar);
}

KindMapTable read_kind_map(const std::string& path, const Log& log) {
  ByteBuffer bytes;
  if (!read_file_into(path, bytes).ok()) throw PotentialError(PotentialError::Problem::CannotOpen, path);
  KindMapTable map;
  parse_kind_map(bytes.view(), path, map, log);
  return map;
}

}  // namespace pairscore
