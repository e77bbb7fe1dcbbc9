// The energy split by chain and across an interface: the same pairs and
// entries as the total, so they add up to it, and an interface's energy is
// what the complex has beyond its two sides scored alone.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "pairscore/potential/potential.h"
#include "pairscore/scoring/chain_split.h"
#include "pairscore/scoring/scorer.h"
#include "test_support.h"
#include "test_structures.h"

namespace pairscore {
namespace {

namespace fs = std::filesystem;

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The ATOM records of the chains named.
std::string chains_only(const std::string& text, const std::string& chains) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line))
    if (line.rfind("ATOM", 0) == 0 && line.size() > 21 && chains.find(line[21]) != std::string::npos) out += line + "\n";
  return out;
}

const std::string Fixtures = std::string(PAIRSCORE_SOURCE_DIR) + "/tests/data/";

struct InterfaceTest : ::testing::TestWithParam<const char*> {
  void SetUp() override {
    potential = Potential::load_directory(std::string(PAIRSCORE_DATA_DIR) + GetParam(), true, Log::quiet());
  }
  Potential potential;
  Scorer scorer;
};

INSTANTIATE_TEST_SUITE_P(Potentials, InterfaceTest, ::testing::Values("", "/refined"),
                         [](const auto& info) { return std::string(info.param).empty() ? "classic" : "refined"; });

// Real files when the shared structures are there, and the fixture in any case.
std::vector<std::string> structures_with_chains() {
  std::vector<std::string> files = {Fixtures + "three_chains.pdb"};
  for (const char* set : {"complexes", "realworld"}) {
    const fs::path dir = fs::path(PAIRSCORE_SHARED_STRUCTURES) / set;
    if (fs::is_directory(dir))
      for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path().string());
  }
  return files;
}

TEST_P(InterfaceTest, TheChainSplitAddsUpToTheTotal) {
  StructureReader reader;
  Structure s;
  for (const std::string& file : structures_with_chains()) {
    if (!reader.read_file(file, s).ok()) continue;
    const ChainEnergies split = scorer.chain_energies(s, potential);
    double sum = 0, magnitude = 0;
    for (const ChainEnergies::Cell& cell : split.cells) {
      EXPECT_LE(cell.a, cell.b) << file;
      EXPECT_GT(cell.pairs, 0) << file;
      EXPECT_EQ(split.between(cell.b, cell.a), cell.energy) << file;
      sum += cell.energy;
      magnitude += std::fabs(cell.energy);
    }
    const double total = scorer.score(s, potential);
    EXPECT_NEAR(sum, total, 1e-12 * magnitude + 1e-300) << file;
    ASSERT_FALSE(split.chains.empty()) << file;
    EXPECT_EQ(split.chains.front(), s.residue_chain.front()) << file;
  }
}

TEST_P(InterfaceTest, AnInterfaceIsWhatTheComplexHasBeyondItsSidesAlone) {
  const std::string text = file_text(Fixtures + "three_chains.pdb");
  const Structure complex = testing::parse(text);
  for (const char* groups : {"A:B,C", "A,B:C", "B:A,C"}) {
    const InterfaceSides sides = parse_interface_sides(groups);
    const InterfaceEnergy result = scorer.interface(complex, potential, sides.of_residues(complex));
    const double whole = scorer.score(complex, potential);
    const double a = scorer.score(testing::parse(chains_only(text, sides.label(0))), potential);
    const double b = scorer.score(testing::parse(chains_only(text, sides.label(1))), potential);
    // The same pairs and entries, added up in other orders: equal up to rounding.
    EXPECT_NEAR(result.energy, (whole - a) - b, 1e-13 * (std::fabs(whole) + std::fabs(a) + std::fabs(b))) << groups;
    EXPECT_LT(result.energy, 0) << groups;
    double residues = 0;
    for (double e : result.residue_energy) residues += e;
    EXPECT_NEAR(residues, result.energy, 1e-13 * std::fabs(result.energy)) << groups;
  }
}

// Every pair of atoms, one on each side, in pair order: the interface's
// energy and contacts as the loop over all pairs has them, bit for bit.
InterfaceEnergy interface_of_all_pairs(const Structure& s, const Potential& potential, const std::vector<int>& side) {
  InterfaceEnergy result;
  const PotentialForm& form = potential.form();
  const double reach = std::max(form.max_distance, ContactDistance);
  for (int i = 0; i < s.natoms; ++i)
    for (int j = i + 1; j < s.natoms; ++j) {
      const int ri = s.atom_residue[i], rj = s.atom_residue[j];
      if (ri == rj || side[static_cast<std::size_t>(ri)] < 0 || side[static_cast<std::size_t>(rj)] < 0 ||
          side[static_cast<std::size_t>(ri)] == side[static_cast<std::size_t>(rj)])
        continue;
      if (s.residue_chain[ri] == s.residue_chain[rj] && rj - ri < form.min_separation) continue;
      double d2 = 0;  // (dx dx + dy dy) + dz dz
      for (int axis = 0; axis < 3; ++axis) {
        const double delta = s.atom_xyz[j][axis] - s.atom_xyz[i][axis];
        d2 += delta * delta;
      }
      const double d = std::sqrt(d2);
      if (!(d < reach)) continue;
      if (d < ContactDistance) ++result.contacts;
      const int bin = static_cast<int>(2 * d);
      if (bin >= form.scored_bins()) continue;
      const KindMapTable& kinds = potential.kinds();
      result.energy += static_cast<double>(
          potential.energies().at(kinds.kind_of_type[s.atom_type[i]], kinds.kind_of_type[s.atom_type[j]], bin));
      ++result.scored_pairs;
    }
  return result;
}

// Sides that follow the chains, and sides that split a chain (a domain
// against the rest of its chain): the search leaves out the pairs within a
// chain only in the first case, and both give what all pairs give.
TEST_P(InterfaceTest, AnInterfaceIsWhatTheLoopOverAllPairsFinds) {
  const Structure s = testing::parse(file_text(Fixtures + "three_chains.pdb"));
  std::vector<std::vector<int>> side_maps;
  for (const char* groups : {"A:B,C", "A,B:C", "B:A"}) side_maps.push_back(parse_interface_sides(groups).of_residues(s));
  std::vector<int> domains(static_cast<std::size_t>(s.nresidues), -1);
  for (int r = 0; r < s.nresidues; ++r)
    if (s.residue_chain[r] == "A") domains[static_cast<std::size_t>(r)] = r % 20 < 10 ? 0 : 1;
  side_maps.push_back(domains);
  for (const std::vector<int>& side : side_maps) {
    const InterfaceEnergy fast = scorer.interface(s, potential, side);
    const InterfaceEnergy all = interface_of_all_pairs(s, potential, side);
    EXPECT_EQ(fast.energy, all.energy);
    EXPECT_EQ(fast.contacts, all.contacts);
    EXPECT_EQ(fast.scored_pairs, all.scored_pairs);
    EXPECT_GT(all.scored_pairs, 0);
  }
}

TEST_P(InterfaceTest, GroupsMergeTheirChains) {
  const Structure s = testing::parse(file_text(Fixtures + "three_chains.pdb"));
  auto interface = [&](const char* groups) {
    return scorer.interface(s, potential, parse_interface_sides(groups).of_residues(s));
  };
  const InterfaceEnergy merged = interface("A,B:C"), a = interface("A:C"), b = interface("B:C");
  EXPECT_NEAR(merged.energy, a.energy + b.energy, 1e-13 * std::fabs(merged.energy));
  EXPECT_EQ(merged.contacts, a.contacts + b.contacts);
  EXPECT_EQ(merged.residues_a, a.residues_a + b.residues_a);
  // C's residues in contact with A or with B, counted once.
  int either = 0;
  for (int r = 0; r < s.nresidues; ++r)
    either += s.residue_chain[r] == "C" && (a.in_contact[static_cast<std::size_t>(r)] || b.in_contact[static_cast<std::size_t>(r)]);
  EXPECT_EQ(merged.residues_b, either);
  EXPECT_LE(merged.residues_b, a.residues_b + b.residues_b);
  // A chain on neither side is left out.
  const InterfaceEnergy without_b = interface("A:C");
  EXPECT_EQ(without_b.residue_energy[static_cast<std::size_t>(50)], 0.0);  // residue 51 is B's
}

// One pass over the pairs gives every pair of chains exactly what the
// interface of the two chains gives, to the bit, and the pairs of chains
// that the chain split has.
// Ten chains of one to four residues crowded into a box of 18 A: residues
// that meet several other chains at once, in turns. Then chains A and C come
// back, A twice around one residue of K (two residues apart: within the
// refined potential's separation).
Structure crowded_chains() {
  std::mt19937 random(35);
  std::uniform_real_distribution<double> coordinate(0.0, 18.0);
  const char* names[] = {"ALA", "LEU", "SER", "LYS", "ASP", "PHE"};
  std::string text;
  auto add_residue = [&](char chain, int residue) {
    for (const char* atom : {"N", "CA", "C", "O", "CB"}) {
      const double x = coordinate(random), y = coordinate(random), z = coordinate(random);
      text += testing::atom_line(atom, names[(chain + residue) % 6], residue, x, y, z, chain);
    }
  };
  for (int chain = 0; chain < 10; ++chain)
    for (int residue = 1; residue <= 1 + chain % 4; ++residue) add_residue(static_cast<char>('A' + chain), residue);
  add_residue('A', 5);
  add_residue('K', 1);
  add_residue('A', 6);
  add_residue('C', 7);
  return testing::parse(text);
}

TEST_P(InterfaceTest, EveryChainPairFromOnePassIsItsInterface) {
  StructureReader reader;
  std::vector<std::string> files = structures_with_chains();
  files.push_back("crowded chains");
  for (const std::string& file : files) {
    Structure s;
    if (file == "crowded chains") s = crowded_chains();
    else if (!reader.read_file(file, s).ok()) continue;
    const ChainInterfaces all = scorer.chain_interfaces(s, potential);
    const std::vector<InterfaceSides> expected = chain_pairs_in_contact(scorer.chain_energies(s, potential));
    ASSERT_EQ(all.pairs.size(), expected.size()) << file;
    for (std::size_t k = 0; k < all.pairs.size(); ++k) {
      const ChainInterfaces::Pair& pair = all.pairs[k];
      const InterfaceSides sides = all.sides(pair);
      ASSERT_EQ(sides.label(0), expected[k].label(0)) << file;
      ASSERT_EQ(sides.label(1), expected[k].label(1)) << file;
      const InterfaceEnergy one = scorer.interface(s, potential, sides.of_residues(s));
      EXPECT_EQ(pair.energy, one.energy) << file << " " << sides.label(0) << ":" << sides.label(1);
      EXPECT_EQ(pair.scored_pairs, one.scored_pairs) << file;
      EXPECT_EQ(pair.contacts, one.contacts) << file;
      EXPECT_EQ(pair.residues_a, one.residues_a) << file;
      EXPECT_EQ(pair.residues_b, one.residues_b) << file;
      const std::vector<int> side = sides.of_residues(s);
      std::size_t listed = 0;
      for (const ChainInterfaces::SideResidue& row : all.side_residues(pair)) {
        EXPECT_EQ(row.side, side[static_cast<std::size_t>(row.residue)]) << file;
        EXPECT_EQ(row.energy, one.residue_energy[static_cast<std::size_t>(row.residue)]) << file;
        ++listed;
      }
      EXPECT_EQ(listed, static_cast<std::size_t>(std::count_if(side.begin(), side.end(), [](int x) { return x >= 0; })));
    }
  }
}

// Chains of one atom each, in pairs 4 A apart and the pairs 20 A apart: a
// structure of many chains takes memory for its atoms and the pairs of
// chains found, not for the square of its chains.
Structure paired_chains(int pairs) {
  Structure s;
  for (int p = 0; p < pairs; ++p)
    for (int k = 0; k < 2; ++k) {
      char chain[16];
      std::snprintf(chain, sizeof chain, "C%d", 2 * p + k);
      s.add_residue("ALA", chain, "1");
      s.add_atom(1, "CA", {20.0 * (p % 100) + 4.0 * k, 20.0 * (p / 100 % 100), 20.0 * (p / 10000)});
    }
  return s;
}

TEST_P(InterfaceTest, ManyChainsSplitIntoThePairsFound) {
  const Structure s = paired_chains(50000);
  const ChainEnergies split = scorer.chain_energies(s, potential);
  ASSERT_EQ(split.size(), 100000);
  ASSERT_EQ(split.cells.size(), 50000u);
  EXPECT_EQ(split.cells.back().a, 99998);
  EXPECT_EQ(split.cells.back().b, 99999);
  EXPECT_EQ(split.pairs_between(99999, 99998), 1);
  EXPECT_EQ(split.pairs_between(0, 2), 0);
  const ChainInterfaces all = scorer.chain_interfaces(s, potential);
  ASSERT_EQ(all.pairs.size(), 50000u);
  EXPECT_EQ(all.pairs[123].contacts, 1);
  EXPECT_EQ(all.pairs[123].residues_a + all.pairs[123].residues_b, 2);
  EXPECT_EQ(all.pairs[123].energy, split.cells[123].energy);
}

// Beyond the residues whose numbers ride in a table cell (about 260,000 with
// the shipped kinds), the pairs are taken one by one: the same interfaces.
TEST_P(InterfaceTest, MoreResiduesThanACellHoldsGiveTheSameInterfaces) {
  const Structure s = paired_chains(140000);
  const ChainEnergies split = scorer.chain_energies(s, potential);
  const ChainInterfaces all = scorer.chain_interfaces(s, potential);
  ASSERT_EQ(all.pairs.size(), 140000u);
  ASSERT_EQ(split.cells.size(), 140000u);
  for (std::size_t k : {std::size_t{0}, std::size_t{76543}, std::size_t{139999}}) {
    EXPECT_EQ(all.pairs[k].a, split.cells[k].a);
    EXPECT_EQ(all.pairs[k].b, split.cells[k].b);
    EXPECT_EQ(all.pairs[k].energy, split.cells[k].energy);
    EXPECT_EQ(all.pairs[k].contacts, 1);
    EXPECT_EQ(all.pairs[k].residues.size(), 2u);
  }
}

TEST(InterfaceSides, ReadAndRefused) {
  const InterfaceSides sides = parse_interface_sides("A,B:C");
  EXPECT_EQ(sides.label(0), "A,B");
  EXPECT_EQ(sides.label(1), "C");
  for (const char* bad : {"A", "A:B:C", "A,:B", ":B", "A:A", "A,B:B"})
    EXPECT_THROW(parse_interface_sides(bad), std::invalid_argument) << bad;
  const Structure s = testing::parse(file_text(Fixtures + "three_chains.pdb"));
  EXPECT_EQ(parse_interface_sides("A,D:C,E").missing_in(s), "D,E");
}

}  // namespace
}  // namespace pairscore
