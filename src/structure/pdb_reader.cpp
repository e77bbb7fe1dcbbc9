#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "conformer_filter.h"
#include "pdb_columns.h"
#include "pairscore/io/line_pieces.h"
#include "pairscore/io/number_parser.h"
#include "readers.h"
#include "residue_typer.h"

namespace pairscore {

namespace {

constexpr std::size_t AtomNameColumn = 12;   // columns 13-16
constexpr std::size_t ResidueColumn = 17;    // columns 18-20, key 18-27
constexpr std::size_t ResidueKeyLength = 10;
constexpr std::size_t ResidueNameLength = 3;
constexpr std::size_t CoordinateColumn = 30;  // column 31 onward
constexpr std::size_t ChainColumn = 21;       // column 22
constexpr std::size_t NumberColumn = 22;      // columns 23-26
constexpr std::size_t InsertionColumn = 26;   // column 27
constexpr std::size_t AlternateColumn = 16;   // column 17
constexpr std::size_t PositionLength = 6;     // columns 22-27: chain, number, insertion code

// Whether two residue keys are equal; the full ten-column key, the usual
// case, is compared with a fixed-size comparison the compiler writes in line.
bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return a.size() == ResidueKeyLength ? std::memcmp(a.data(), b.data(), ResidueKeyLength) == 0 : a == b;
}

// The first run of non-blank characters of columns 13-16, or the four
// characters unchanged when all are blank; and its name_key.
struct AtomName {
  std::string_view name;
  NameKey key;
};
AtomName atom_name_of(std::string_view line) {
  const std::string_view field = columns(line, AtomNameColumn, 4);
  std::size_t first = 0;
  while (first < field.size() && is_space(field[first])) ++first;
  if (first == field.size()) return {field, name_key(field)};
  std::size_t end = first + 1;
  while (end < field.size() && !is_space(field[end])) ++end;
  const std::string_view name = field.substr(first, end - first);
  if (field.size() < 4 || std::endian::native != std::endian::little) return {name, name_key(name)};
  // The whole field at once: the name's bytes moved down, the rest cut off.
  std::uint32_t bytes;
  std::memcpy(&bytes, field.data(), sizeof bytes);
  const std::size_t length = end - first;
  const NameKey low = (NameKey{bytes} >> (8 * first)) & ((NameKey{1} << (8 * length)) - 1);
  return {name, low | NameKey{length} << 32};
}

// Column 17, or nothing when the line ends before it or it is blank.
std::string_view alternate_of(std::string_view line) {
  if (line.size() <= AlternateColumn || is_space(line[AlternateColumn])) return {};
  return line.substr(AlternateColumn, 1);
}

// One field of eight columns, stripped of blanks, read whole as strtod reads it.
bool read_field(std::string_view field, double& value) {
  double parsed;
  if (!parse_decimal_field(field.data(), parsed) && !parse_whole_double(trimmed(field), parsed)) return false;
  value = parsed;
  return true;
}

// Columns 31-38, 39-46 and 47-54 when the line reaches column 54 and each of
// them holds one number and nothing else: a coordinate of 1000 or more fills
// its field and touches the one before it, so reading one number after
// another would split them in the wrong place.
bool read_coordinate_fields(std::string_view line, std::array<double, 3>& xyz) {
  constexpr std::size_t FieldLength = 8, LastColumn = CoordinateColumn + 3 * FieldLength;
  if (line.size() < LastColumn || line[LastColumn - 1] == '\n') return false;
  if (parse_three_decimal_fields(line.data() + CoordinateColumn, xyz.data())) return true;
  std::array<double, 3> fields;
  for (std::size_t k = 0; k < 3; ++k)
    if (!read_field(line.substr(CoordinateColumn + k * FieldLength, FieldLength), fields[k])) return false;
  xyz = fields;
  return true;
}

}  // namespace

bool read_pdb_coordinates(std::string_view line, std::array<double, 3>& xyz) {
  if (line.size() <= CoordinateColumn) return false;
  if (read_coordinate_fields(line, xyz)) return true;
  const char* p = line.data() + CoordinateColumn;
  const char* end = line.data() + line.size();
  for (double& value : xyz)
    if ((p = parse_double(p, end, value)) == nullptr) return false;
  return true;
}

namespace {

bool read_coordinates(std::string_view line, std::array<double, 3>& xyz) { return read_pdb_coordinates(line, xyz); }

// The HETATM residues of a model, which are never scored: they begin, as
// ATOM residues do, where the ten columns of the residue key change.
class HeteroCensus {
 public:
  void add(std::string_view line, NameCounts& counts) {
    const std::string_view key = columns(line, ResidueColumn, ResidueKeyLength);
    if (!any_ || key != previous_key_) count_name(counts, columns(line, ResidueColumn, ResidueNameLength));
    previous_key_ = key;
    any_ = true;
  }

 private:
  std::string_view previous_key_;
  bool any_ = false;
};

// The serial of a MODEL record, or `otherwise` when it has none.
int model_serial(std::string_view line, int otherwise) {
  int serial = 0;
  return parse_int(line.data() + 5, line.data() + line.size(), serial) ? serial : otherwise;
}

}  // namespace

ReadProblem read_pdb_text(std::string_view bytes, Structure& structure, const ReadOptions& options,
                          const ModelSink& sink) {
  int file_models = 0;
  if (options.count_models) {
    LinePieces all(bytes);
    std::string_view line;
    while (all.next(LineBufferSize, line)) file_models += line.starts_with("MODEL");
  }
  LinePieces lines(bytes);
  std::string_view line;
  int previous_number = 0;
  for (int ordinal = 1;; ++ordinal) {
    // One model: the lines up to its ENDMDL, or to the end of the text.
    structure.clear();
    // An atom line with its coordinates in their columns takes at least 55
    // bytes: room for as many as the rest of the text holds, up to a size
    // where growing costs little beside the work on the atoms.
    constexpr std::size_t ShortestAtomLine = 55, MostAtomsReserved = 200000;
    const std::size_t atoms_at_most = std::min(MostAtomsReserved, (bytes.size() - lines.offset(bytes)) / ShortestAtomLine + 1);
    structure.reserve(static_cast<int>(atoms_at_most), static_cast<int>(atoms_at_most / 4 + 1));
    structure.file_models = file_models;
    structure.model_number = previous_number + 1;
    std::string_view previous_key;
    ResidueTyper typer(options.log, options.aliases);
    ConformerFilter conformers;
    HeteroCensus hetero;
    bool ended = false, any_record = false;
    // For the records: the residue read at each position (chain, number, insertion code).
    std::unordered_map<std::string_view, int> residue_at;
    auto record = [&](std::string_view line, int residue) {
      if (options.records) structure.records.push_back({static_cast<std::size_t>(line.data() - bytes.data()), residue});
    };
    while (lines.next(LineBufferSize, line)) {
      // Under aliases selenomethionine is read, whether its records are ATOM or HETATM.
      const bool atom_record =
          line.starts_with("ATOM") ||
          (options.aliases && line.starts_with("HETATM") && columns(line, ResidueColumn, 3) == "MSE");
      if (!atom_record) {
        if (line.starts_with("MODEL")) {
          structure.model_number = model_serial(line, previous_number + 1);
          any_record = true;
        }
        if (line.starts_with("ENDMDL")) {
          ended = true;
          break;
        }
        if (line.starts_with("HETATM")) {
          hetero.add(line, structure.hetero_residues);
          any_record = true;
          record(line, -1);
          std::array<double, 3> xyz;
          if (options.hetero_atoms && !is_water(columns(line, ResidueColumn, ResidueNameLength)) &&
              read_coordinates(line, xyz) && std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]))
            structure.hetero_xyz.push_back(xyz);
        }
        continue;
      }
      any_record = true;
      const std::string_view position = columns(line, ChainColumn, PositionLength);
      if (!conformers.keep(position, alternate_of(line))) {
        ++structure.alternates_skipped;
        if (options.records) {
          const auto chosen = residue_at.find(position);
          record(line, chosen == residue_at.end() ? -1 : chosen->second);
        }
        continue;
      }
      std::string_view key = columns(line, ResidueColumn, ResidueKeyLength);
      if (structure.nresidues == 0 || !same_key(key, previous_key)) {
        structure.add_residue(columns(line, ResidueColumn, ResidueNameLength), trimmed(columns(line, ChainColumn, 1)),
                              trimmed(columns(line, NumberColumn, 4)), trimmed(columns(line, InsertionColumn, 1)));
        previous_key = key;
        typer.begin_residue(structure.residue_name.back());
        if (options.records) residue_at[position] = structure.nresidues - 1;
      }
      record(line, structure.nresidues - 1);
      const AtomName atom = atom_name_of(line);
      AtomType type = typer.type(atom.name, atom.key);
      if (type < 0) continue;
      std::array<double, 3> xyz;
      if (read_coordinates(line, xyz)) structure.add_atom(type, atom.name, xyz);
    }
    structure.aliased_residues = typer.aliased_residues();
    // What follows the last ENDMDL is a model when it holds a record of one.
    if (ordinal > 1 && !ended && !any_record) break;
    previous_number = structure.model_number;
    if (!sink(structure) || !ended) break;
  }
  return ReadProblem::None;
}

}  // namespace pairscore
