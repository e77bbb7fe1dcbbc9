#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pairscore/structure/structure.h"

namespace pairscore {

// The text of a coordinate file with a value of each atom record in its
// B-factor column, for viewers that colour by it: records are named as
// Structure::records names them (PDB text: the offset of the line; mmCIF:
// the row of _atom_site), and a record without a value gets 0.
using RecordValues = std::unordered_map<std::size_t, double>;

// Each residue's value on each of its atom records (Structure::records; 0
// for a residue without a value) into `values`, and the first record of each
// residue, which names it in quality tables (nothing for a residue without
// records).
std::vector<std::optional<std::size_t>> put_residue_values(const Structure& model,
                                                           const std::vector<std::optional<double>>& residue_values,
                                                           RecordValues& values);

// PDB text, unchanged but for columns 61-66 of every ATOM and HETATM record
// (with as many decimals as the six columns hold, at most three), and a
// first REMARK line that says what the column holds.
std::string pdb_with_b_factors(std::string_view text, const RecordValues& values, std::string_view what);

// A quality metric of ModelCIF (_ma_qa_metric): its name, what it is, its
// type ("zscore", "energy") and mode ("local": one value per residue,
// "local-pairwise": one per pair of residues, "global": one per model).
struct QualityMetric {
  std::string name, description, type, mode;
};
// A metric's value: of the residue whose first atom record is `row` (local
// metrics), of the pair of residues whose first records are `row` and
// `second_row` (pairwise ones), or of the model (global ones).
struct QualityValue {
  std::string metric;  // the metric's name
  int model;           // the model's number
  std::size_t row = 0;
  double value = 0;
  std::size_t second_row = 0;
};

// The program that made the values: it is named in _software, with a
// _ma_software_group that the metrics point at.
struct SoftwareRecord {
  std::string name, version, description;
};

// mmCIF text with B_iso_or_equiv of every _atom_site row set from `values`
// (the column added where it is missing), and the ModelCIF tables
// _ma_qa_metric, _ma_qa_metric_local (residues by their label_asym_id,
// label_seq_id and label_comp_id), _ma_qa_metric_local_pairwise (pairs of
// them) and _ma_qa_metric_global, the metrics pointing at a
// _ma_software_group of the _software given, and a _ma_model_list row (with
// its _ma_data) for each model the values are of that the file does not
// list; a _pdbx_database_remark says what the column holds. A model's own
// entries stay, ours come after them (their ids continue the file's). Every
// other table as it was. Written by gemmi; nothing when the text is not
// valid CIF or a value names a metric not given.
std::optional<std::string> mmcif_with_quality(std::string_view text, const RecordValues& values,
                                              const std::vector<QualityMetric>& metrics,
                                              const std::vector<QualityValue>& quality, std::string_view what,
                                              const SoftwareRecord& software);

}  // namespace pairscore
