#include "potential/kind_map.h"

#include <cstdio>

#include "driver/settings.h"
#include "io/file_bytes.h"
#include "io/line_pieces.h"
#include "io/number_parser.h"
#include "potential/data_path.h"
#include "potential/startup_stop.h"

namespace pairscore {

KindMapTable KindMap;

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

void parse_kind_map(std::string_view bytes, const std::string& path, KindMapTable& map) {
  build_residue_table();
  LinePieces lines(bytes);
  std::string_view line;
  lines.next(LineBufferSize, line);  // the first line is a title
  map.nkind = 0;
  map.npolar = 0;
  if (Verbosity > 0) std::fprintf(stderr, "reading file: %s\n", path.c_str());
  while (lines.next(LineBufferSize, line)) {
    if (line.starts_with("END")) break;
    if (!line.starts_with("ATOM ")) continue;
    KindMapEntry entry;
    if (!scan_entry(line, entry)) continue;
    AtomType type = lookup_atom_type(entry.residue, entry.atom);
    if (type < 0) continue;
    if (entry.kind_field == 0) {
      if (map.nkind == MaxKinds) throw StartupStop("Error, too many atom kinds in " + path + "\n");
      ++map.nkind;
      if (entry.polar_field > 0) ++map.npolar;
    } else if (map.nkind == 0) {
      continue;  // joins no kind: none has been started
    }
    map.kind_of_type[type] = map.nkind - 1;
  }
  if (Verbosity > 0) std::fprintf(stderr, "nkind: %d; npolar: %d\n", map.nkind, map.npolar);
}

void load_kind_map() {
  std::string path = data_path("amino.dat");
  ByteBuffer bytes;
  if (!read_file_into(path, bytes)) stop_unreadable(path);
  parse_kind_map(bytes.view(), path, KindMap);
}

}  // namespace pairscore
