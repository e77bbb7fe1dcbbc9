// A compiled potential gives exactly the tables the text gives, for every
// shipped potential and a generated one, pooled and apart; and a table that
// no longer belongs to its files, or is damaged, is passed over for the text.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "pairscore/io/content_hash.h"
#include "pairscore/potential/potential.h"
#include "pairscore/potential/potential_error.h"
#include "pairscore/scoring/pair_counter.h"
#include "pairscore/scoring/scorer.h"
#include "pairscore/structure/structure_reader.h"
#include "test_support.h"

namespace pairscore {
namespace {

namespace fs = std::filesystem;

// A copy of a potential directory, links followed, without a compiled table.
std::string copy_of(const std::string& from, const std::string& name) {
  const std::string to = testing::scratch_path(name);
  fs::remove_all(to);
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from))
    if (entry.is_regular_file() && entry.path().filename() != CompiledFileName)
      fs::copy_file(entry.path(), to / entry.path().filename());
  return to;
}

// A potential of another form from the counts of the bundled examples.
std::string generated_potential() {
  const std::string dir = copy_of(PAIRSCORE_DATA_DIR, "generated");
  const KindMapTable kinds = read_kind_map(dir + "/amino.dat");
  PotentialForm form;
  form.min_separation = 3;
  form.pseudocount = 0.5;
  form.max_distance = 12;
  PairCounter counter(kinds, form.min_separation);
  StructureReader reader;
  Structure structure;
  for (const char* name : {"native.pdb", "1ejg.pdb", "decoy1_8.pdb"}) {
    EXPECT_TRUE(reader.read_file(std::string(PAIRSCORE_SOURCE_DIR) + "/examples/" + name, structure).ok());
    counter.add(structure);
  }
  std::ofstream(dir + "/kivex.1") << counter.file_text();
  std::ofstream(dir + "/form.txt") << form_file_text(form);
  fs::remove(dir + "/residue-stats.txt");
  return dir;
}

Potential load(const std::string& dir, bool pooled, std::string* log_text = nullptr) {
  std::optional<Potential> potential;
  const std::string text = testing::stderr_of(
      [&] { potential = Potential::load_directory(PotentialDirectory(dir), pooled, testing::Verbose, false); });
  if (log_text) *log_text = text;
  return std::move(*potential);
}

bool from_compiled(const std::string& log_text) {
  return log_text.find("energies: from the compiled table") != std::string::npos;
}

double total_of(const Potential& potential) {
  Structure structure;
  EXPECT_TRUE(StructureReader().read_file(std::string(PAIRSCORE_SOURCE_DIR) + "/examples/native.pdb", structure).ok());
  return Scorer().score(structure, potential);
}

void expect_same_tables(const Potential& compiled, const Potential& text, const std::string& what) {
  EXPECT_TRUE(compiled.energies().values == text.energies().values) << what;
  for (int t = 0; t < TermCount; ++t)
    EXPECT_EQ(compiled.term_tables().energies[static_cast<std::size_t>(t)],
              text.term_tables().energies[static_cast<std::size_t>(t)])
        << what << ", term " << t;
  const double a = total_of(compiled), b = total_of(text);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << what << ": " << a << " against " << b;
  EXPECT_EQ(compiled.counts_crc(), text.counts_crc()) << what;
  EXPECT_EQ(compiled.counts_size(), text.counts_size()) << what;
}

// The stamps' hash: the same value on every processor (a table made on one
// serves another of the same byte order), and the same in pieces as whole.
TEST(ContentHash, IsFixedAndTheSameInPieces) {
  std::string text;
  for (int k = 0; k < 1000; ++k) text += static_cast<char>(k * 7 + k / 13);
  EXPECT_EQ(content_hash(""), 0xef46db3751d8e999ULL);
  EXPECT_EQ(content_hash("abc"), 0x44bc2cf5ad770999ULL);
  EXPECT_EQ(content_hash(text), 0xcae86109f50def4cULL);
  for (std::size_t cut : {1u, 7u, 31u, 32u, 33u, 64u, 500u, 999u}) {
    ContentHasher pieces;
    for (std::size_t at = 0; at < text.size(); at += cut) pieces.update(std::string_view(text).substr(at, cut));
    EXPECT_EQ(pieces.digest(), content_hash(text)) << "pieces of " << cut;
  }
  const std::string path = testing::scratch_path("hashed");
  std::ofstream(path, std::ios::binary) << text;
  EXPECT_EQ(file_content_hash(path), std::pair(std::uint64_t{1000}, content_hash(text)));
  fs::remove(path);
  EXPECT_EQ(file_content_hash(path), std::nullopt);
}

TEST(CompiledPotential, GivesTheTextsTablesBitForBit) {
  const std::string data = PAIRSCORE_DATA_DIR;
  const std::pair<std::string, std::string> potentials[] = {{"classic", copy_of(data, "classic")},
                                                            {"ranking", copy_of(data + "/ranking", "ranking")},
                                                            {"refined", copy_of(data + "/refined", "refined")},
                                                            {"generated", generated_potential()}};
  for (const auto& [name, dir] : potentials) {
    const Potential text_pooled = load(dir, true), text_apart = load(dir, false);
    Potential::compile(PotentialDirectory(dir), Log::quiet());
    for (bool pooled : {true, false}) {
      std::string log_text;
      const Potential compiled = load(dir, pooled, &log_text);
      const std::string what = name + (pooled ? "" : " -nosym");
      EXPECT_TRUE(from_compiled(log_text)) << what << ": " << log_text;
      expect_same_tables(compiled, pooled ? text_pooled : text_apart, what);
      // The other pooling, mid-run, from the text the table was made from.
      Potential rebuilt = compiled;
      rebuilt.rebuild(!pooled);
      expect_same_tables(rebuilt, pooled ? text_apart : text_pooled, what + ", rebuilt");
    }
    fs::remove_all(dir);
  }
}

TEST(CompiledPotential, IsPassedOverWhenStaleOrDamaged) {
  const std::string dir = copy_of(PAIRSCORE_DATA_DIR, "stale");
  const std::string counts = dir + "/kivex.1", table = dir + "/" + std::string(CompiledFileName);
  // Files older than the file system's clock can tell apart are taken on
  // their identity, without being read; an edit in place changes it.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  Potential::compile(PotentialDirectory(dir), Log::quiet());
  std::string log_text;
  Potential started = load(dir, true, &log_text);
  ASSERT_TRUE(from_compiled(log_text)) << log_text;
  // -nosym mid-run without the table: from the text, while it is the one the table was made from.
  const std::string moved_table = table + ".moved";
  fs::rename(table, moved_table);
  Potential rebuilt = started;
  rebuilt.rebuild(false);
  expect_same_tables(rebuilt, load(dir, false), "rebuilt from the text");
  fs::rename(moved_table, table);

  // One count changed, the size kept: the text's energies, said so.
  std::string text = read_file_bytes(counts).value();
  const std::size_t digit = text.find_first_of("123456789", text.find("\n", text.find(":")));
  text[digit] = text[digit] == '9' ? '8' : static_cast<char>(text[digit] + 1);
  {
    std::fstream file(counts, std::ios::in | std::ios::out | std::ios::binary);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  // A run that began with the table cannot take its text any more for -nosym: it stops, named.
  fs::rename(table, moved_table);
  try {
    started.rebuild(false);
    ADD_FAILURE() << "rebuilt from a changed text";
  } catch (const PotentialError& error) {
    EXPECT_EQ(error.problem, PotentialError::Problem::BadCompile);
  }
  fs::rename(moved_table, table);
  const Potential stale = load(dir, true, &log_text);
  EXPECT_FALSE(from_compiled(log_text));
  EXPECT_NE(log_text.find("made from another pair counts file"), std::string::npos) << log_text;
  const std::string fresh_dir = copy_of(dir, "fresh");
  expect_same_tables(stale, load(fresh_dir, true), "stale");

  // A compiled potential of the edited text, then damaged in two ways.
  Potential::compile(PotentialDirectory(dir), Log::quiet());
  load(dir, true, &log_text);
  ASSERT_TRUE(from_compiled(log_text)) << log_text;
  const std::string whole = read_file_bytes(table).value();
  const std::pair<const char*, std::string> damaged[] = {
      {"its lengths do not add up", whole.substr(0, whole.size() - 4)},
      {"its energies are not those", [&] {
         std::string flipped = whole;
         flipped[whole.size() / 2] ^= 0x10;
         return flipped;
       }()}};
  for (const auto& [reason, bytes] : damaged) {
    std::ofstream(table, std::ios::binary | std::ios::trunc) << bytes;
    const Potential passed_over = load(dir, true, &log_text);
    EXPECT_FALSE(from_compiled(log_text)) << reason;
    EXPECT_NE(log_text.find(reason), std::string::npos) << log_text;
    expect_same_tables(passed_over, stale, reason);
  }
  // A FIFO in the table's place is passed over at once, not waited on.
  fs::remove(table);
  ASSERT_EQ(::mkfifo(table.c_str(), 0600), 0);
  load(dir, true, &log_text);
  EXPECT_NE(log_text.find("not a regular file"), std::string::npos) << log_text;
  fs::remove_all(dir);
  fs::remove_all(fresh_dir);
}

TEST(CompiledPotential, RefusesCountsItCouldNotReportOn) {
  // A row one count short: each start-up from the text reports it, so no table stands in for the text.
  const std::string dir = copy_of(PAIRSCORE_DATA_DIR, "irregular");
  std::string text = read_file_bytes(dir + "/kivex.1").value();
  const std::size_t row_end = text.find('\n', text.find('\n', text.find(':')) + 1);
  text.erase(text.rfind(' ', row_end), row_end - text.rfind(' ', row_end));
  std::ofstream(dir + "/kivex.1", std::ios::trunc) << text;
  try {
    Potential::compile(PotentialDirectory(dir), Log::quiet());
    ADD_FAILURE() << "compiled";
  } catch (const PotentialError& error) {
    EXPECT_EQ(error.problem, PotentialError::Problem::BadCompile);
  }
  EXPECT_FALSE(fs::exists(dir + "/" + std::string(CompiledFileName)));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace pairscore
