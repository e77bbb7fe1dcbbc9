#include "pairscore/scoring/pair_counter.h"

#include "pairscore/io/library_errors.h"
#include "test_support.h"
#include "test_structures.h"

namespace pairscore {
namespace {

using testing::atom_line;

// Kinds: ALA CA 0, GLY CA 1, ALA CB 2.
KindMapTable three_kinds() {
  KindMapTable kinds;
  parse_kind_map("title\nATOM ALA CA 0 0\nATOM GLY CA 0 0\nATOM ALA CB 0 0\n", "amino.dat", kinds);
  return kinds;
}

using testing::parse;

TEST(PairCounter, CountsPairsInDifferentResiduesByEarlierKindFirst) {
  KindMapTable kinds = three_kinds();
  PairCounter counter(kinds);
  counter.add(parse(atom_line("CA", "ALA", 1, 0, 0, 0) + atom_line("CB", "ALA", 1, 1, 0, 0) +  // same residue
                    atom_line("CA", "GLY", 2, 0, 0.5, 0) +    // 0.5 from ALA CA: bin 1
                    atom_line("CA", "ALA", 3, 14.99, 0, 0) +  // 14.99 from ALA CA, bin 29
                    atom_line("CA", "GLY", 4, 15, 0, 0)));    // 15.0 from ALA 1 CA: no bin
  EXPECT_EQ(counter.count(0, 1, 1), 1u);  // ALA 1 CA - GLY 2 CA
  EXPECT_EQ(counter.count(2, 1, 2), 1u);  // ALA 1 CB - GLY 2 CA at sqrt(1.25)
  EXPECT_EQ(counter.count(0, 0, 29), 1u); // ALA 1 CA - ALA 3 CA
  EXPECT_EQ(counter.count(1, 0, 29), 1u); // GLY 2 CA - ALA 3 CA at 14.998
  EXPECT_EQ(counter.count(0, 1, 0), 1u);  // ALA 3 CA - GLY 4 CA at 0.01
  EXPECT_EQ(counter.count(2, 0, 27), 1u); // ALA 1 CB - ALA 3 CA at 13.99
  EXPECT_EQ(counter.count(2, 1, 28), 1u); // ALA 1 CB - GLY 4 CA at 14.0
  std::uint64_t all = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int b = 0; b < DistanceBinCount; ++b) all += counter.count(i, j, b);
  EXPECT_EQ(all, 7u);
  EXPECT_EQ(counter.reference_count(0, 29), 2u);  // kind 0 takes part in [0][0] and [1][0]
}

TEST(PairCounter, TheWrittenFileReadsBackUnchangedInAnyOrder) {
  KindMapTable kinds = three_kinds();
  std::string a = atom_line("CA", "ALA", 1, 0, 0, 0) + atom_line("CB", "ALA", 1, 1, 1, 0) +
                  atom_line("CA", "GLY", 2, 3, 0, 0) + atom_line("CA", "ALA", 3, 7, 2, 1);
  std::string b = atom_line("CA", "GLY", 1, 0, 0, 0) + atom_line("CA", "ALA", 2, 2, 2, 2);
  PairCounter forward(kinds), backward(kinds);
  forward.add(parse(a));
  forward.add(parse(b));
  backward.add(parse(b));
  backward.add(parse(a));
  EXPECT_EQ(forward.file_text(), backward.file_text());
  // Counted in two parts and merged, as threads count.
  PairCounter first(kinds), second(kinds);
  first.add(parse(b));
  second.add(parse(a));
  first.merge(second);
  EXPECT_EQ(first.file_text(), forward.file_text());
  EXPECT_THROW(first.merge(PairCounter(kinds, 3)), ArgumentError);

  PairCountTable loaded;
  std::string err = testing::stderr_of([&] { parse_pair_counts(forward.file_text(), "kivex.1", 3, loaded); });
  EXPECT_EQ(err, "");
  EXPECT_EQ(loaded.values, forward.table().values);
}

}  // namespace
}  // namespace pairscore
