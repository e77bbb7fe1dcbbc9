#pragma once
// The two mmCIF readers side by side, for the differential tests and the
// fuzzer: the reader that works straight from the bytes must give what
// gemmi's CIF document gives, or leave the text to it.
#include <cstdio>
#include <string>
#include <string_view>

#include "structure/readers.h"

namespace pairscore::testing {

// Everything a reader gives of a model, as text.
inline std::string describe_model(const Structure& s) {
  std::string out;
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "model %d of %d: %d residues, %d atoms, %d alternates, %d aliased\n",
                s.model_number, s.file_models, s.nresidues, s.natoms, s.alternates_skipped, s.aliased_residues);
  out += buffer;
  for (const auto& [name, count] : s.hetero_residues) out += "hetero " + name + " " + std::to_string(count) + "\n";
  for (int r = 0; r < s.nresidues; ++r) {
    const auto k = static_cast<std::size_t>(r);
    out += "residue " + s.residue_name[k] + "|" + s.residue_chain[k] + "|" + s.residue_number[k] + "|" +
           s.residue_insertion[k] + "\n";
  }
  for (int a = 0; a < s.natoms; ++a) {
    const auto k = static_cast<std::size_t>(a);
    std::snprintf(buffer, sizeof buffer, "atom %d %d %a %a %a ", s.atom_residue[k], s.atom_type[k], s.atom_xyz[k][0],
                  s.atom_xyz[k][1], s.atom_xyz[k][2]);
    out += buffer + s.atom_name[k] + "\n";
  }
  for (const Structure::Record& record : s.records)
    out += "record " + std::to_string(record.at) + " " + std::to_string(record.residue) + "\n";
  return out;
}

// What one reader reads of `text`: every model, its records and the
// file's model count; with aliases when asked.
template <typename Reader>
std::string describe_read(std::string_view text, bool aliases, Reader&& read) {
  std::string out;
  ReadOptions options;
  options.all_models = true;
  options.count_models = true;
  options.records = true;
  options.aliases = aliases;
  const ModelSink sink = [&](Structure& model) {
    out += describe_model(model);
    return true;
  };
  Structure structure;
  out = read(text, structure, options, sink) + out;
  return out;
}

struct ReadersCompared {
  bool deferred = false;    // the fast reader left the text to gemmi
  std::string fast, gemmi;  // what each read (when the fast one read it)
  bool agree() const { return deferred || fast == gemmi; }
};

inline ReadersCompared compare_mmcif_readers(std::string_view text, bool aliases = false) {
  ReadersCompared result;
  bool read = true;
  result.fast = describe_read(text, aliases, [&](std::string_view t, Structure& s, const ReadOptions& o,
                                                  const ModelSink& sink) {
    std::vector<std::uint64_t> scratch;
    read = read_mmcif_fast(t, s, o, sink, scratch);
    return std::string("status 0\n");
  });
  result.deferred = !read;
  if (result.deferred) return result;
  result.gemmi = describe_read(text, aliases, [](std::string_view t, Structure& s, const ReadOptions& o,
                                                 const ModelSink& sink) {
    std::string error;
    return "status " + std::to_string(static_cast<int>(read_mmcif_with_gemmi(t, s, o, sink, error))) + "\n";
  });
  return result;
}

}  // namespace pairscore::testing
