/*
 * Writes scores back into the text a structure was read from, leaving its other content in place.
 * put_residue_values spreads a value per residue over the records of its atoms, keyed by where a
 * record stands in the file. Then pdb_with_b_factors edits the text line by line, with byte
 * offsets as keys, while mmcif_with_quality edits a parsed CIF document, with rows of the atom
 * table as keys, and also adds quality metric tables. Both give 0 to atom records without a value,
 * and both add a remark on what the column holds.
 */
#include "pairscore/structure/structure_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <utility>
#include <sstream>

#include <gemmi/to_cif.hpp>

#include "cif_rows.h"
#include "pairscore/io/number_text.h"

namespace pairscore {

namespace {

constexpr std::size_t BFactorColumn = 60;  // columns 61-66
constexpr std::size_t BFactorWidth = 6;

// The value in six columns, with as many decimals as fit (at most three);
// values beyond what they hold at the nearest end.
std::string six_columns(double value) {
  // The clamp makes the last resort fit: -99999 and 999999 are six characters without decimals.
  // Otherwise decimals are dropped until the text fits: 123.456 is seven characters with three
  // decimals, so it becomes "123.46", and 1234.567 becomes "1234.6".
  value = std::clamp(value, -99999.0, 999999.0);
  char text[32];
  for (int decimals = 3; decimals > 0; --decimals) {
    std::snprintf(text, sizeof text, "%6.*f", decimals, value);
    if (std::string_view(text).size() == BFactorWidth) return text;
  }
  std::snprintf(text, sizeof text, "%6.0f", value);
  return text;
}

// Appends a column holding `fill` to a loop.
void add_column(gemmi::cif::Loop& loop, const std::string& tag, const std::string& fill) {
  // Values lie row after row in one flat vector, so a new column means rebuilding it: a b / c d
  // with fill ? becomes a b ? c d ?. The old width and row count are taken before the tag is
  // added. Column numbers found earlier stay right, as the new column is last, but a saved width
  // does not.
  const std::size_t width = loop.tags.size(), rows = loop.length();
  std::vector<std::string> values;
  values.reserve(rows * (width + 1));
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t k = 0; k < width; ++k) values.push_back(std::move(loop.values[row * width + k]));
    values.push_back(fill);
  }
  loop.tags.push_back(tag);
  loop.values = std::move(values);
}

// The loop of an mmCIF category with at least `tags`: the file's own, whose
// rows stay (a model may already carry quality metrics of its own), or a new one.
gemmi::cif::Loop& category_loop(gemmi::cif::Block& block, const std::string& category,
                                const std::vector<std::string>& tags) {
  {
    // A category with a single row may be written as tag and value pairs, which have no loop to
    // add rows to, so it is converted first. The inner scope ends the table's life before the
    // category is looked up again.
    gemmi::cif::Table table = block.find_mmcif_category(category);
    if (!table.ok()) return block.init_mmcif_loop(category, tags);
    if (!table.get_loop()) table.convert_pair_to_loop();
  }
  gemmi::cif::Loop& loop = *block.find_mmcif_category(category).get_loop();
  for (const std::string& tag : tags)
    if (loop.find_tag(category + tag) < 0) add_column(loop, category + tag, "?");
  return loop;
}

// The first integer above every value of a loop's column of ids.
long next_id(const gemmi::cif::Loop& loop, const std::string& tag) {
  // The column must exist; category_loop has put it there for the tags asked for here. Values 1, 2
  // and 5 give 6. Text that is not wholly a number, such as "?" or "3a", is passed over, and an
  // empty loop gives 1.
  const int column = loop.find_tag(tag);
  long next = 1;
  for (std::size_t row = 0; row < loop.length(); ++row) {
    const std::string& value = loop.values[row * loop.tags.size() + static_cast<std::size_t>(column)];
    char* end = nullptr;
    const long id = std::strtol(value.c_str(), &end, 10);
    if (end != value.c_str() && *end == '\0' && id >= next) next = id + 1;
  }
  return next;
}

// Adds a row given by tag, every value quoted as CIF needs it; the loop's
// other columns get "?".
void add_row(gemmi::cif::Loop& loop, const std::string& category,
             std::initializer_list<std::pair<const char*, std::string>> values) {
  // The "?" put in here stays unquoted, since a quoted one would be a literal question mark
  // instead of an unknown value. The tags given must be in the loop, because their column numbers
  // are used unchecked.
  std::vector<std::string> row(loop.tags.size(), "?");
  for (const auto& [tag, value] : values)
    row[static_cast<std::size_t>(loop.find_tag(category + tag))] = cif_quoted(value);
  loop.add_row(row);
}

bool is_missing(const std::string& value) { return value == "?" || value == "."; }

// label_asym_id and label_seq_id where the file has none (gemmi writes
// mmCIF without a sequence, and PDB text converted has none): ModelCIF names
// residues by them. A row without label_asym_id takes its auth_asym_id (A
// when it has none either); the residues of each chain's atom rows are numbered from 1
// in file order, where their residue changes, each model apart. Rows of
// group HETATM keep no number.
void fill_residue_labels(gemmi::cif::Loop& loop) {
  const std::string Site = "_atom_site.";
  if (loop.find_tag(Site + "label_asym_id") < 0) add_column(loop, Site + "label_asym_id", ".");
  {
    const int auth = loop.find_tag(Site + "auth_asym_id"), label = loop.find_tag(Site + "label_asym_id");
    const std::size_t width = loop.tags.size();
    for (std::size_t row = 0; row < loop.length(); ++row) {
      std::string& chain = loop.values[row * width + static_cast<std::size_t>(label)];
      if (!is_missing(chain)) continue;
      const std::string* author = auth >= 0 ? &loop.values[row * width + static_cast<std::size_t>(auth)] : nullptr;
      chain = author && !is_missing(*author) ? *author : "A";
    }
  }
  if (loop.find_tag(Site + "label_seq_id") < 0) add_column(loop, Site + "label_seq_id", ".");
  // Read again because add_column above may have widened the rows. From here on no column is
  // added, so the column numbers and the references into the values hold to the end.
  const std::size_t width = loop.tags.size();
  auto column = [&](const char* tag) { return loop.find_tag(Site + tag); };
  const int seq = column("label_seq_id"), asym = column("label_asym_id"), group = column("group_PDB"),
            model = column("pdbx_PDB_model_num"), ins = column("pdbx_PDB_ins_code");
  const int comp = column("label_comp_id") >= 0 ? column("label_comp_id") : column("auth_comp_id");
  const int number = column("auth_seq_id");
  // A column the file lacks reads as "", so without a model column the rows of a chain share one
  // count.
  auto value = [&](std::size_t row, int c) -> std::string { return c < 0 ? std::string() : loop.values[row * width + static_cast<std::size_t>(c)]; };
  struct Chain {
    std::string last;
    long count = 0;
  };
  std::map<std::string, Chain> chains;  // by model and chain
  for (std::size_t row = 0; row < loop.length(); ++row) {
    std::string& label = loop.values[row * width + static_cast<std::size_t>(seq)];
    if (!is_missing(label) || value(row, group) == "HETATM") continue;
    // The key uses the chain name filled in above. The line break between the parts keeps them
    // from running together: model 1 with chain 1A differs from model 11 with chain A.
    Chain& chain = chains[value(row, model) + '\n' + value(row, asym)];
    const std::string residue = value(row, comp) + '\n' + value(row, number) + '\n' + value(row, ins);
    // The count moves when name, author number or insertion code differs from the chain's previous
    // unlabelled row. Rows numbered 10, 10, 52 and 52 with insertion code A get 1, 1, 2, 3.
    // Comparing numbers alone would merge the last two residues.
    if (chain.count == 0 || residue != chain.last) ++chain.count;
    chain.last = residue;
    label = std::to_string(chain.count);
  }
}

// The first of the columns that has a value ("" when none has): a file
// without a sequence has no label_seq_id, and its residues are named by the
// author's numbers.
std::string given_value(gemmi::cif::Table::Row& row, std::initializer_list<int> columns) {
  // has2 is false for an absent optional column and for "?" or "." alike, so both fall through to
  // the next column. as_string takes off CIF quotes, which add_row puts back where they are
  // needed.
  for (int column : columns)
    if (row.has2(column)) return gemmi::cif::as_string(row[column]);
  return {};
}

// PDB title records, which come before any REMARK.
bool is_title_record(std::string_view line) {
  static constexpr std::string_view Titles[] = {"HEADER", "OBSLTE", "TITLE", "SPLIT",  "CAVEAT", "COMPND", "SOURCE", "KEYWDS",
                                                "EXPDTA", "NUMMDL", "MDLTYP", "AUTHOR", "REVDAT", "SPRSDE", "JRNL"};
  // The record name fills six columns, padded with blanks, so the padding goes before the
  // comparison: "TITLE " must match "TITLE".
  std::string_view name = line.substr(0, 6);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::find(std::begin(Titles), std::end(Titles), name) != std::end(Titles);
}

// REMARK 0 lines of at most 80 columns that say what the B-factor column holds.
std::string remark_lines(std::string_view what, std::string_view ending) {
  // The 11 is the length of "REMARK   0 ", which leaves 69 columns for words.
  constexpr std::size_t Width = 80 - 11;
  std::string lines, words = "B-FACTOR COLUMN: " + std::string(what);
  std::string_view rest = words;
  while (!rest.empty()) {
    std::size_t cut = rest.size();
    if (cut > Width) {
      // A blank at index 69 may be the cut, since the 69 characters before it just fit. A word too
      // long to break at a blank is split at 69, so `cut` is above 0 and the loop moves on.
      cut = rest.rfind(' ', Width);
      if (cut == std::string_view::npos || cut == 0) cut = Width;
    }
    lines += "REMARK   0 ";
    lines += rest.substr(0, cut);
    lines += ending;
    rest.remove_prefix(cut);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  return lines;
}

}  // namespace

// Needs a value slot for each residue of the model. A residue whose slot is empty has 0 stored for
// its records. The result gives, per residue, the place of its first record, or nothing when it
// has none.
std::vector<std::optional<std::size_t>> put_residue_values(const Structure& model,
                                                           const std::vector<std::optional<double>>& residue_values,
                                                           RecordValues& values) {
  std::vector<std::optional<std::size_t>> first_record(static_cast<std::size_t>(model.nresidues));
  for (const Structure::Record& record : model.records) {
    // Records that belong to no residue of the model get no entry, and the writers below give them
    // 0.
    if (record.residue < 0) continue;
    const auto r = static_cast<std::size_t>(record.residue);
    // Entries under other keys stay, so several models of one file can be gathered in the same map
    // by repeated calls.
    values[record.at] = residue_values[r].value_or(0.0);
    if (!first_record[r]) first_record[r] = record.at;
  }
  return first_record;
}

std::string pdb_with_b_factors(std::string_view text, const RecordValues& values, std::string_view what) {
  std::string out;
  out.reserve(text.size() + 400);
  bool remarked = false;
  std::size_t at = 0;
  // `at` is the offset of the line's first byte in the input, whatever has been added to `out`.
  // The line ending is kept apart from the line, so that padding a short record cannot land behind
  // a carriage return.
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    const bool newline = end != std::string_view::npos;
    if (!newline) end = text.size();
    std::string_view line = text.substr(at, end - at);
    std::string_view ending = newline ? "\n" : "";
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
      ending = newline ? "\r\n" : "\r";
    }
    // The first line that is not a title record, even a blank one, gets the remark in front of it,
    // with that line's own ending. If it is a last line without an ending, "\n" is used, or the
    // remark and the line would run together.
    if (!remarked && !is_title_record(line)) {
      out += remark_lines(what, ending.empty() ? std::string_view("\n") : ending);
      remarked = true;
    }
    // (This file is also compiled as C++17: no starts_with.)
    if (line.substr(0, 4) == "ATOM" || line.substr(0, 6) == "HETATM") {
      const auto found = values.find(at);
      std::string record(line);
      // Short records are padded to 66 columns so that the field exists to be replaced. In longer
      // ones the text from column 67 on keeps its place, as six_columns returns six characters for
      // any finite value.
      if (record.size() < BFactorColumn + BFactorWidth) record.resize(BFactorColumn + BFactorWidth, ' ');
      record.replace(BFactorColumn, BFactorWidth, six_columns(found == values.end() ? 0.0 : found->second));
      out += record;
    } else {
      out += line;
    }
    out += ending;
    at = end + (newline ? 1 : 0);
  }
  if (!remarked) out += remark_lines(what, "\n");
  return out;
}

std::optional<std::string> mmcif_with_quality(std::string_view text, const RecordValues& values,
                                              const std::vector<QualityMetric>& metrics,
                                              const std::vector<QualityValue>& quality, std::string_view what,
                                              const SoftwareRecord& software) {
  std::optional<gemmi::cif::Document> document = read_cif(text);
  if (!document) return std::nullopt;
  namespace cif = gemmi::cif;
  for (cif::Block& block : document->blocks) {
    // This comes before `sites` is made, because find settles the column positions at once: label
    // columns added later would count as absent there.
    if (cif::Table any = block.find("_atom_site.", {"Cartn_x"}); any.ok() && any.get_loop())
      fill_residue_labels(*any.get_loop());
    cif::Table sites = block.find("_atom_site.", {"Cartn_x", "?label_asym_id", "?label_seq_id", "?label_comp_id",
                                                  "?auth_asym_id", "?auth_seq_id", "?auth_comp_id"});
    if (!sites.ok()) continue;
    cif::Loop* loop = sites.get_loop();
    if (!loop) continue;  // one atom as pairs: nothing a viewer colours
    // The column goes in last, so the positions `sites` has found stay right. The filler "0" is
    // overwritten below for every row.
    if (loop->find_tag("_atom_site.B_iso_or_equiv") < 0) add_column(*loop, "_atom_site.B_iso_or_equiv", "0");
    const int column = loop->find_tag("_atom_site.B_iso_or_equiv");
    const std::size_t width = loop->tags.size();
    for (std::size_t row = 0; row < loop->length(); ++row) {
      const auto found = values.find(row);
      loop->values[row * width + static_cast<std::size_t>(column)] =
          shortest_text(found == values.end() ? 0.0 : found->second);
    }
    // The residues of the local values, by their labels, while the table of
    // atoms is at hand (adding tables moves it).
    // Each value's metric, by its name.
    std::vector<std::size_t> metric_of(quality.size());
    for (std::size_t k = 0; k < quality.size(); ++k) {
      const auto found = std::find_if(metrics.begin(), metrics.end(),
                                      [&](const QualityMetric& m) { return m.name == quality[k].metric; });
      // A value naming a metric that is not in `metrics` makes the whole call fail, before any
      // metric table has been added.
      if (found == metrics.end()) return std::nullopt;
      metric_of[k] = static_cast<std::size_t>(found - metrics.begin());
    }
    using Labels = std::array<std::string, 3>;
    // The numbers are positions in the tag list of `sites`: 1 to 3 are the label columns and 4 to
    // 6 the author's. The author's chain, number or name is used just where the label is missing.
    auto labels_of = [&](std::size_t row_index) {
      cif::Table::Row row = sites[static_cast<int>(row_index)];
      return Labels{given_value(row, {1, 4}), given_value(row, {2, 5}), given_value(row, {3, 6})};
    };
    auto complete = [](const Labels& l) { return !l[0].empty() && !l[1].empty() && !l[2].empty(); };
    std::vector<Labels> labels(quality.size()), second_labels(quality.size());
    for (std::size_t k = 0; k < quality.size(); ++k) {
      const std::string& mode = metrics[metric_of[k]].mode;
      // A global value belongs to the model as a whole, so its row is not looked at.
      if (mode == "global") continue;
      labels[k] = labels_of(quality[k].row);
      if (mode == "local-pairwise") second_labels[k] = labels_of(quality[k].second_row);
    }
    // What a viewer needs to show the scores, and what they are; a model's
    // own metrics stay, ours come after them.
    const std::string Metric = "_ma_qa_metric.", Local = "_ma_qa_metric_local.", Global = "_ma_qa_metric_global.",
                      Pairwise = "_ma_qa_metric_local_pairwise.", Remark = "_pdbx_database_remark.",
                      Software = "_software.", Group = "_ma_software_group.", Models = "_ma_model_list.",
                      Data = "_ma_data.";
    // The pairwise table is created for this mode alone, so files without pairwise scores do not
    // gain it.
    const bool pairwise_wanted = std::any_of(metrics.begin(), metrics.end(),
                                             [](const QualityMetric& m) { return m.mode == "local-pairwise"; });
    // These calls are made for their effect, and their results are dropped: creating a later
    // category can move the loops already in the block. References are taken below, once the last
    // table exists.
    category_loop(block, Software, {"pdbx_ordinal", "name", "classification", "description", "version", "type"});
    category_loop(block, Group, {"ordinal_id", "group_id", "software_id"});
    category_loop(block, Data, {"id", "name", "content_type"});
    category_loop(block, Models,
                  {"ordinal_id", "model_id", "model_group_id", "model_name", "model_group_name", "data_id",
                   "model_type"});
    category_loop(block, Metric, {"id", "name", "description", "type", "mode", "software_group_id"});
    category_loop(block, Local,
                  {"ordinal_id", "model_id", "label_asym_id", "label_seq_id", "label_comp_id", "metric_id",
                   "metric_value"});
    if (pairwise_wanted)
      category_loop(block, Pairwise,
                    {"ordinal_id", "model_id", "label_asym_id_1", "label_seq_id_1", "label_comp_id_1",
                     "label_asym_id_2", "label_seq_id_2", "label_comp_id_2", "metric_id", "metric_value"});
    category_loop(block, Global, {"ordinal_id", "model_id", "metric_id", "metric_value"});
    category_loop(block, Remark, {"id", "text"});
    cif::Loop& software_loop = *block.find_mmcif_category(Software).get_loop();
    cif::Loop& group_loop = *block.find_mmcif_category(Group).get_loop();
    cif::Loop& data_loop = *block.find_mmcif_category(Data).get_loop();
    cif::Loop& model_loop = *block.find_mmcif_category(Models).get_loop();
    cif::Loop& metric_loop = *block.find_mmcif_category(Metric).get_loop();
    cif::Loop& local = *block.find_mmcif_category(Local).get_loop();
    cif::Loop* pairwise = pairwise_wanted ? block.find_mmcif_category(Pairwise).get_loop() : nullptr;
    cif::Loop& global = *block.find_mmcif_category(Global).get_loop();
    cif::Loop& remark = *block.find_mmcif_category(Remark).get_loop();
    // The program, and the group of it that the metrics point at.
    const std::string software_id = std::to_string(next_id(software_loop, Software + "pdbx_ordinal"));
    add_row(software_loop, Software,
            {{"pdbx_ordinal", software_id},
             {"name", software.name},
             {"classification", "other"},
             {"description", software.description},
             {"version", software.version},
             {"type", "program"}});
    // A group id that nothing in the file uses: neither a group of its own
    // nor one its own metrics point at, listed or not.
    const std::string group_id = std::to_string(
        std::max(next_id(group_loop, Group + "group_id"), next_id(metric_loop, Metric + "software_group_id")));
    add_row(group_loop, Group,
            {{"ordinal_id", std::to_string(next_id(group_loop, Group + "ordinal_id"))},
             {"group_id", group_id},
             {"software_id", software_id}});
    // A model the values are of, and the file does not list, gets its entry,
    // in a model group of ours.
    const int listed_column = model_loop.find_tag(Models + "model_id");
    // Found once, before rows are added, so the models added below share one group. Inside the
    // loop, the second model would be given the next number.
    const std::string model_group_id = std::to_string(next_id(model_loop, Models + "model_group_id"));
    for (const QualityValue& q : quality) {
      const std::string model = std::to_string(q.model);
      bool listed = false;
      // The row count is read afresh for each value, so an entry added for the first value of a
      // model is found by its later ones, and a model is added once. The comparison is of text:
      // model 1 matches "1" but not "01".
      for (std::size_t row = 0; row < model_loop.length() && !listed; ++row)
        listed = model_loop.values[row * model_loop.tags.size() + static_cast<std::size_t>(listed_column)] == model;
      if (listed) continue;
      const std::string data_id = std::to_string(next_id(data_loop, Data + "id"));
      add_row(data_loop, Data, {{"id", data_id}, {"name", "Model " + model}, {"content_type", "model coordinates"}});
      add_row(model_loop, Models,
              {{"ordinal_id", std::to_string(next_id(model_loop, Models + "ordinal_id"))},
               {"model_id", model},
               {"model_group_id", model_group_id},
               {"model_name", "Model " + model},
               {"model_group_name", "Models scored by " + software.name},
               {"data_id", data_id},
               {"model_type", "Other"}});
    }
    // Taken before the rows go in, and used again for the values below. If the file's highest id
    // is 2, the metrics get 3, 4 and so on, and a value whose metric_of is 1 is written with
    // metric_id 4.
    const long first_metric = next_id(metric_loop, Metric + "id");
    for (std::size_t m = 0; m < metrics.size(); ++m)
      add_row(metric_loop, Metric,
              {{"id", std::to_string(first_metric + static_cast<long>(m))},
               {"name", metrics[m].name},
               {"description", metrics[m].description},
               {"type", metrics[m].type},
               {"mode", metrics[m].mode},
               {"software_group_id", group_id}});
    long local_id = next_id(local, Local + "ordinal_id");
    // `pairwise` is null just when no metric has the mode local-pairwise, so the branch that
    // dereferences it below is not reached then, and the 1 goes unused.
    long pairwise_id = pairwise ? next_id(*pairwise, Pairwise + "ordinal_id") : 1;
    long global_id = next_id(global, Global + "ordinal_id");
    for (std::size_t k = 0; k < quality.size(); ++k) {
      const QualityValue& q = quality[k];
      const std::string metric = std::to_string(first_metric + static_cast<long>(metric_of[k]));
      const std::string model = std::to_string(q.model);
      if (metrics[metric_of[k]].mode == "global") {
        add_row(global, Global,
                {{"ordinal_id", std::to_string(global_id++)},
                 {"model_id", model},
                 {"metric_id", metric},
                 {"metric_value", shortest_text(q.value)}});
        continue;
      }
      // A value whose chain, number or name is empty is left out. The test comes before the id is
      // taken, so the ordinals have no gaps.
      if (!complete(labels[k])) continue;  // not a residue of a polymer
      const auto& [asym, seq, comp] = labels[k];
      if (metrics[metric_of[k]].mode == "local-pairwise") {
        if (!complete(second_labels[k])) continue;
        const auto& [asym2, seq2, comp2] = second_labels[k];
        add_row(*pairwise, Pairwise,
                {{"ordinal_id", std::to_string(pairwise_id++)},
                 {"model_id", model},
                 {"label_asym_id_1", asym},
                 {"label_seq_id_1", seq},
                 {"label_comp_id_1", comp},
                 {"label_asym_id_2", asym2},
                 {"label_seq_id_2", seq2},
                 {"label_comp_id_2", comp2},
                 {"metric_id", metric},
                 {"metric_value", shortest_text(q.value)}});
        continue;
      }
      add_row(local, Local,
              {{"ordinal_id", std::to_string(local_id++)},
               {"model_id", model},
               {"label_asym_id", asym},
               {"label_seq_id", seq},
               {"label_comp_id", comp},
               {"metric_id", metric},
               {"metric_value", shortest_text(q.value)}});
    }
    add_row(remark, Remark,
            {{"id", std::to_string(next_id(remark, Remark + "id"))},
             {"text", "B_iso_or_equiv holds " + std::string(what)}});
    // The first block with a loop of atoms ends the search, so row numbers in `values` and
    // `quality` refer to that block. Blocks after it are written without scores. PreferPairs
    // writes a loop of one row as tag and value pairs, the form category_loop can turn back into a
    // loop.
    std::ostringstream out;
    cif::write_cif_to_stream(out, *document, cif::Style::PreferPairs);
    return out.str();
  }
  // Reached when no block has a loop of atoms: the text comes back as it was given, with no remark
  // and no metrics.
  return std::string(text);
}

}  // namespace pairscore
