#include "pairscore/potential/pair_potential.h"

#include "potential/energy_row.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "pairscore/io/file_bytes.h"
#include "pairscore/potential/potential_error.h"
#include "test_support.h"
#include "test_potentials.h"

namespace pairscore {
namespace {

using testing::stderr_of;

TEST(PairEnergy, WorkedValues) {
  EXPECT_NEAR(pair_energy(5, 5, 9), -0.01824, 5e-6);
  EXPECT_NEAR(pair_energy(1, 1e5, 9), 0.09689, 5e-6);
  EXPECT_EQ(pair_energy(1, 1e6, 9), 0.1);  // 0.1199 is capped
  EXPECT_NEAR(pair_energy(1, 1000, 0), 0.003429, 5e-7);
  EXPECT_EQ(pair_energy(7, 7, 29), 0.0);
  EXPECT_EQ(pair_energy(0, 0, 3), 0.1);
  EXPECT_EQ(pair_energy(0, 100, 3), 0.1);
  EXPECT_EQ(pair_energy(3, 0, 3), -std::numeric_limits<double>::infinity());
  // The formula in its stated order of operations.
  double r = 0.5 * (4 + 0.5);
  EXPECT_EQ(pair_energy(17, 23, 4), -0.01 * std::log(17 / (std::pow(r / 14.75, 1.61) * 23)));
}

// A count file for `nkind` kinds whose rows are given per bin (all bins alike when one is given).
std::string count_file(int nkind, const std::vector<std::string>& rows) {
  std::string text;
  for (int b = 0; b < DistanceBinCount; ++b) {
    text += "bin " + std::to_string(b) + ":\n";
    for (int i = 0; i < nkind; ++i) text += rows[(rows.size() == static_cast<std::size_t>(nkind)) ? i : b * nkind + i] + "\n";
  }
  text += "reference\n";
  for (int b = 0; b < DistanceBinCount; ++b) {
    for (int i = 0; i < nkind; ++i) text += "1 ";
    text += "\n";
  }
  return text;
}

TEST(PairPotential, SymmetrizingPoolsTheTwoOrdersButNotTheDiagonal) {
  PairCountTable counts;
  parse_pair_counts(count_file(2, {"4 3", "5 4"}), "kivex.1", 2, counts);
  EXPECT_EQ(counts.at(0, 1, 7), 3);
  PairPotentialTable pooled, apart;
  build_pair_potential(counts, true, pooled);
  build_pair_potential(counts, false, apart);
  // Same count in every bin: each energy is the distance scaling alone, 8 against 8.
  EXPECT_EQ(pooled.at(0, 1, 5), static_cast<float>(pair_energy(8, 8, 5)));
  EXPECT_EQ(pooled.at(1, 0, 5), pooled.at(0, 1, 5));
  EXPECT_EQ(pooled.at(0, 0, 5), static_cast<float>(pair_energy(4, 4, 5)));
  EXPECT_EQ(apart.at(0, 1, 5), static_cast<float>(pair_energy(3, 3, 5)));
  EXPECT_EQ(apart.at(1, 0, 5), static_cast<float>(pair_energy(5, 5, 5)));
  EXPECT_EQ(apart.at(2, 0, 5), 0.0f);  // beyond nkind
}

TEST(PairPotential, ZeroCountsAndMissingReferenceCounts) {
  std::vector<std::string> rows(60, "1 1");
  rows[2 * 3] = "0 1";       // bin 3, kind 0 against 0: no count
  rows[2 * 29 + 1] = "0 1";  // bin 29 of kind 1 against 0: no reference count
  PairCountTable counts;
  parse_pair_counts(count_file(2, rows), "kivex.1", 2, counts);
  PairPotentialTable apart;
  build_pair_potential(counts, false, apart);
  EXPECT_EQ(apart.at(0, 0, 3), 0.1f);
  EXPECT_EQ(apart.at(1, 0, 29), 0.1f);
  EXPECT_EQ(apart.at(1, 0, 4), -std::numeric_limits<float>::infinity());
}

TEST(PairPotential, RowsOfTheWrongLengthAreReportedAndPaddedWithZeros) {
  std::vector<std::string> rows(60, "2 2");
  rows[0] = "7";                  // bin 0 row 0: one number short
  rows[2] = "1 2 3 4";            // bin 1 row 0: more numbers than kinds
  rows[4] = "1 2 word 3";         // bin 2 row 0: text stops the row
  std::string text = count_file(2, rows);
  text.replace(text.find("reference\n1 1 \n"), 15, "reference\n1 1 1\n");
  PairCountTable counts;
  std::string err = stderr_of([&] { parse_pair_counts(text, "kivex.1", 2, counts); });
  EXPECT_EQ(err, "Nobs:7\n\nNobs:1 2 3 4\n\nNobs0:1 1 1\n\n");
  EXPECT_EQ(counts.at(0, 1, 0), 0);
  EXPECT_EQ(counts.at(0, 1, 1), 2);
  EXPECT_EQ(counts.at(0, 1, 2), 2);
}

TEST(PairPotential, StopsOnMalformedFiles) {
  auto stop_message = [](const std::string& text, int nkind) -> std::string {
    PairCountTable counts;
    try {
      parse_pair_counts(text, "d/kivex.1", nkind, counts);
    } catch (const PotentialError& error) {
      return error.what() + ("|" + error.path + "|" + error.header);
    }
    return "no stop";
  };
  std::string good = count_file(1, {"5"});
  EXPECT_EQ(stop_message(good, 1), "no stop");
  EXPECT_EQ(stop_message("no colon here\n5\n", 1), "Error, no colon here|d/kivex.1|no colon here\n");
  EXPECT_EQ(stop_message("bin 0:\n", 1), "Error, unexpected end of file d/kivex.1|d/kivex.1|");
  EXPECT_EQ(stop_message(good.substr(0, good.size() - 3), 1), "Error, unexpected end of file d/kivex.1|d/kivex.1|");
  // Cut off in the middle of a row, of the counts or of the reference: the
  // error alone, and no "Nobs:" line for the piece before it.
  const std::string two = count_file(2, {"12 34", "56 78"});
  for (std::size_t cut : {two.find("56 78", two.size() / 3) + 3, two.rfind("1 1 ", two.size() - 10) + 2}) {
    const std::string err = stderr_of([&] {
      EXPECT_EQ(stop_message(two.substr(0, cut), 2), "Error, unexpected end of file d/kivex.1|d/kivex.1|") << cut;
    });
    EXPECT_EQ(err, "") << cut;
  }
  for (const char* bad : {"-1", "inf", "nan", "1e301"}) {
    std::vector<std::string> rows(30, "5");
    rows[12] = bad;
    EXPECT_EQ(stop_message(count_file(1, rows), 1), "Error, bad count in d/kivex.1|d/kivex.1|") << bad;
  }
  std::vector<std::string> rows(30, "5");
  rows[12] = "-0";
  EXPECT_EQ(stop_message(count_file(1, rows), 1), "no stop");
  // The last row need not end in a newline.
  EXPECT_EQ(stop_message(good.substr(0, good.size() - 1), 1), "no stop");
  // With no kinds the headers come back to back.
  EXPECT_EQ(stop_message(count_file(0, {}), 0), "no stop");
}

TEST(PairPotential, TheRemainderOfALongHeaderIsTheFirstRowOfItsBlock) {
  std::string text = count_file(1, {"5"});
  text.replace(0, 7, "bin 0:" + std::string(113, ' ') + "9\n");
  PairCountTable counts;
  try {
    parse_pair_counts(text, "kivex.1", 1, counts);
    FAIL() << "no stop";
  } catch (const PotentialError& error) {
    EXPECT_EQ(error.header, "5\n");  // the block's own row is now read as the next header
  }
}

}  // namespace
}  // namespace pairscore

namespace pairscore {
namespace {

// A file of the regular shape is read kind by kind; one of any other shape in
// the file's order, for its messages. Both readings give the same table: the
// shipped counts, and the same with a reference row one number too long
// (reported, and not part of the table).
TEST(PairPotential, BothReadingsOfACountFileGiveTheSameTable) {
  KindMapTable kinds;
  PairCountTable regular;
  ASSERT_TRUE(testing::parse_shipped_potential(kinds, regular));
  std::string text = *read_file_bytes(std::string(PAIRSCORE_DATA_DIR) + "/kivex.1");
  ASSERT_EQ(text.back(), '\n');
  text.insert(text.size() - 1, " 7");
  PairCountTable irregular;
  const std::string messages =
      testing::stderr_of([&] { parse_pair_counts(text, "kivex.1", kinds.nkind, irregular); });
  EXPECT_EQ(messages.substr(0, 6), "Nobs0:");
  EXPECT_EQ(irregular.values, regular.values);
}

}  // namespace
}  // namespace pairscore

namespace pairscore {
namespace {

// The energies eight or four at a time are the energies one by one, bit for
// bit: the ratios of the shipped counts and of random ones (whole numbers of
// every size, fractions, zeros, pairs without reference counts), pooled and
// not, with and without a pseudocount.
class EnergyKernels : public ::testing::TestWithParam<KernelSet> {};

INSTANTIATE_TEST_SUITE_P(Kernels, EnergyKernels, ::testing::Values(KernelSet::Avx512, KernelSet::Avx2),
                         [](const auto& info) { return kernel_set_name(info.param); });

TEST_P(EnergyKernels, GiveTheSameBitsAsTheLibraryLog) {
#if PAIRSCORE_X86_KERNELS
  if (!use_kernels(GetParam())) GTEST_SKIP() << "this processor has no " << kernel_set_name(GetParam()) << " kernels";
  const auto kernel = GetParam() == KernelSet::Avx512 ? avx512_energies_of_ratios : avx2_energies_of_ratios;
  KindMapTable kinds;
  PairCountTable shipped;
  ASSERT_TRUE(testing::parse_shipped_potential(kinds, shipped));
  PairCountTable random_counts(MaxKinds);
  std::mt19937_64 random(17);
  for (double& count : random_counts.values) {
    switch (random() % 6) {
      case 0: count = 0; break;
      case 1: count = static_cast<double>(random() % 10); break;
      case 2: count = static_cast<double>(random() % 100000); break;
      case 3: count = static_cast<double>(random() >> (random() % 64)); break;
      case 4: count = std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 80)); break;
      default: count = static_cast<double>(random() % 1000) + 0.5; break;
    }
  }
  double scale[DistanceBinCount];
  distance_scales(scale);
  // Every row alone, and all of them in one call (a kind's rows go in together).
  std::vector<double> all_ratios;
  for (const PairCountTable* counts : {&shipped, &random_counts}) {
    const int nkind = counts->kinds();
    for (bool pooled : {true, false})
      for (int i = 0; i < nkind; ++i)
        for (int j = pooled ? i : 0; j < nkind; ++j) {
          double row[DistanceBinCount];
          for (int b = 0; b < DistanceBinCount; ++b)
            row[b] = counts->at(i, j, b) + (pooled && j != i ? counts->at(j, i, b) : 0.0);
          for (double pseudocount : {0.0, 1.0}) {
            double ratio[DistanceBinCount], portable_ratio[DistanceBinCount];
            for (int b = 0; b < DistanceBinCount; ++b)
              ratio[b] = count_ratio(row[b], scale[b] * row[ReferenceBin], pseudocount);
            const std::uint32_t capped =
                portable_ratios_of_row(row, row[ReferenceBin], scale, pseudocount, portable_ratio);
            if (GetParam() == KernelSet::Avx512) {
              double vector_ratio[DistanceBinCount];
              ASSERT_EQ(avx512_ratios_of_row(row, row[ReferenceBin], scale, pseudocount, vector_ratio), capped);
              ASSERT_EQ(std::memcmp(vector_ratio, portable_ratio, sizeof vector_ratio), 0) << "kinds " << i << ", " << j;
            }
            float vector[DistanceBinCount], portable[DistanceBinCount];
            kernel(ratio, 1, vector);
            portable_energies_of_ratios(ratio, 1, portable);
            ASSERT_EQ(std::memcmp(vector, portable, sizeof vector), 0)
                << "kinds " << i << ", " << j << (pooled ? " pooled" : " apart") << ", pseudocount " << pseudocount;
            all_ratios.insert(all_ratios.end(), ratio, ratio + DistanceBinCount);
          }
        }
  }
  for (int rows : {1, 3, 167}) {
    std::vector<float> vector(all_ratios.size()), portable(all_ratios.size());
    for (std::size_t at = 0; at + static_cast<std::size_t>(rows) * DistanceBinCount <= all_ratios.size();
         at += static_cast<std::size_t>(rows) * DistanceBinCount) {
      kernel(all_ratios.data() + at, rows, vector.data() + at);
      portable_energies_of_ratios(all_ratios.data() + at, rows, portable.data() + at);
    }
    ASSERT_EQ(std::memcmp(vector.data(), portable.data(), vector.size() * sizeof(float)), 0) << rows << " rows a call";
  }
#else
  GTEST_SKIP() << "no x86-64 kernels in this build";
#endif
}

}  // namespace
}  // namespace pairscore

namespace pairscore {
namespace {

// Energies built straight from the text are those built from the count
// table, bit for bit, pooled and apart: the shipped file, and a small one of
// random counts (fractions, "-0", asymmetric pairs). A file of another shape
// is refused without a message.
TEST(PairPotential, EnergiesFromTheTextAreThoseOfTheCountTable) {
  KindMapTable kinds;
  PairCountTable shipped_counts;
  ASSERT_TRUE(testing::parse_shipped_potential(kinds, shipped_counts));
  const std::string shipped = *read_file_bytes(std::string(PAIRSCORE_DATA_DIR) + "/kivex.1");
  std::mt19937_64 random(5);
  const int small_kinds = 7;
  std::vector<std::string> rows;
  for (int r = 0; r < DistanceBinCount * small_kinds; ++r) {
    std::string row;
    for (int j = 0; j < small_kinds; ++j) {
      const auto pick = random() % 5;
      row += pick == 0 ? "0" : pick == 1 ? "-0" : pick == 2 ? std::to_string(random() % 1000) + ".25"
                                                            : std::to_string(random() % 100000);
      row += ' ';
    }
    rows.push_back(row);
  }
  const std::string small = count_file(small_kinds, rows);
  for (const auto& [text, nkind] : {std::pair{shipped, kinds.nkind}, std::pair{small, small_kinds}}) {
    PairCountTable counts;
    parse_pair_counts(text, "kivex.1", nkind, counts);
    for (bool pooled : {true, false}) {
      PairPotentialTable from_table, from_text;
      build_pair_potential(counts, pooled, from_table);
      ASSERT_TRUE(build_pair_potential_from_text(text, nkind, pooled, from_text));
      EXPECT_EQ(from_text.values, from_table.values) << nkind << " kinds, " << (pooled ? "pooled" : "apart");
    }
  }
  rows[0] = "1 2 3 4 5 6";  // one count fewer than kinds
  const std::string short_row = count_file(small_kinds, rows);
  PairPotentialTable refused;
  const std::string messages = testing::stderr_of(
      [&] { EXPECT_FALSE(build_pair_potential_from_text(short_row, small_kinds, true, refused)); });
  EXPECT_EQ(messages, "");
}

}  // namespace
}  // namespace pairscore
