#include "pair_map.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "pairscore/io/number_text.h"
#include "svg_text.h"

namespace pairscore {

namespace {

using svg::number;

constexpr double MapSize = 720, Left = 90, Top = 60, BarWidth = 16, BarGap = 40, Right = 110, Bottom = 70;
constexpr std::size_t MostCells = 600;  // residues (or blocks of them) along an axis

}  // namespace

std::string pair_map_svg(const std::vector<MapResidue>& residues, const std::vector<ResiduePairs::Pair>& pairs,
                         const std::string& title, const std::string& potential) {
  const std::size_t n = residues.size();
  const std::size_t block = n > MostCells ? (n + MostCells - 1) / MostCells : 1;
  const std::size_t cells = n == 0 ? 1 : (n + block - 1) / block;
  const double cell = MapSize / static_cast<double>(cells);
  // The cells' sums, both halves of the matrix.
  std::map<std::pair<std::size_t, std::size_t>, double> sums;
  for (const ResiduePairs::Pair& pair : pairs) {
    const std::size_t a = static_cast<std::size_t>(pair.a) / block, b = static_cast<std::size_t>(pair.b) / block;
    sums[{a, b}] += pair.energy;
    if (a != b) sums[{b, a}] += pair.energy;
  }
  // The colour scale: symmetric about 0, to the largest magnitude, or to the
  // 99th percentile when the largest stands well beyond it.
  std::vector<double> magnitudes;
  for (const auto& [at, e] : sums) magnitudes.push_back(std::fabs(e));
  std::sort(magnitudes.begin(), magnitudes.end());
  double limit = magnitudes.empty() ? 1.0 : magnitudes.back();
  bool clipped = false;
  if (magnitudes.size() >= 100) {
    const double percentile = magnitudes[magnitudes.size() * 99 / 100];
    if (percentile > 0 && limit > 1.5 * percentile) {
      limit = percentile;
      clipped = true;
    }
  }
  if (!(limit > 0)) limit = 1.0;

  const double width = Left + MapSize + BarGap + BarWidth + Right, height = Top + MapSize + Bottom;
  std::string out = svg::header(width, height);
  out += svg::text(Left, 26, 16, title);
  out += svg::text(Left, 44, 12,
                   "energy of each pair of residues" +
                       (block > 1 ? " (blocks of " + std::to_string(block) + " residues, summed)" : std::string()) +
                       "; blue favourable, red unfavourable, grey no scored pair",
                   "start", "#555");
  out += "<rect x=\"" + number(Left) + "\" y=\"" + number(Top) + "\" width=\"" + number(MapSize) + "\" height=\"" +
         number(MapSize) + "\" fill=\"#e4e4e4\" stroke=\"#888\"/>\n";
  out += "<g class=\"cells\" shape-rendering=\"crispEdges\">\n";
  // Each cell says what it holds, so that a reader (or a test) can take the
  // values back: its row and column (of blocks) and its energy.
  for (const auto& [at, e] : sums)
    out += "<rect data-a=\"" + std::to_string(at.first) + "\" data-b=\"" + std::to_string(at.second) +
           "\" data-energy=\"" + shortest_text(e) + "\" x=\"" + number(Left + static_cast<double>(at.first) * cell) + "\" y=\"" +
           number(Top + static_cast<double>(at.second) * cell) + "\" width=\"" + number(std::max(cell, 0.6)) +
           "\" height=\"" + number(std::max(cell, 0.6)) + "\" fill=\"" + svg::diverging(e / limit) + "\"/>\n";
  out += "</g>\n";
  // A line where each chain begins, and its name.
  for (std::size_t r = 0; r < n; ++r) {
    if (r > 0 && residues[r].chain == residues[r - 1].chain) continue;
    const double at = static_cast<double>(r / block) * cell;
    if (r > 0) {
      out += "<line class=\"chain-start\" x1=\"" + number(Left + at) + "\" x2=\"" + number(Left + at) + "\" y1=\"" +
             number(Top) + "\" y2=\"" + number(Top + MapSize) + "\" stroke=\"#333\" stroke-width=\"1\"/>\n";
      out += "<line class=\"chain-start\" x1=\"" + number(Left) + "\" x2=\"" + number(Left + MapSize) + "\" y1=\"" +
             number(Top + at) + "\" y2=\"" + number(Top + at) + "\" stroke=\"#333\" stroke-width=\"1\"/>\n";
    }
    out += svg::text(Left + at + 2, Top + MapSize + 44, 11, "chain " + (residues[r].chain.empty() ? "(none)" : residues[r].chain));
  }
  // Residue numbers along both axes, about a dozen.
  const std::size_t every = std::max<std::size_t>(1, n / 12);
  for (std::size_t r = 0; r < n; r += every) {
    const double at = (static_cast<double>(r / block) + 0.5) * cell;
    const std::string label = residues[r].number + residues[r].insertion;
    out += svg::text(Left + at, Top + MapSize + 16, 10, label, "middle");
    out += svg::text(Left - 6, Top + at + 3, 10, label, "end");
  }
  out += svg::text(Left + MapSize / 2, Top + MapSize + 30, 11, "residue", "middle", "#555");
  out += svg::vertical_text(Left - 50, Top + MapSize / 2, "residue");
  // The colour bar, -limit at the bottom to +limit at the top, with its unit.
  const double bar_x = Left + MapSize + BarGap;
  constexpr int Steps = 64;
  for (int k = 0; k < Steps; ++k) {
    const double t = 1 - 2 * (k + 0.5) / Steps;
    out += "<rect x=\"" + number(bar_x) + "\" y=\"" + number(Top + MapSize * k / Steps) + "\" width=\"" +
           number(BarWidth) + "\" height=\"" + number(MapSize / Steps + 0.5) + "\" fill=\"" + svg::diverging(t) + "\"/>\n";
  }
  out += "<rect x=\"" + number(bar_x) + "\" y=\"" + number(Top) + "\" width=\"" + number(BarWidth) + "\" height=\"" +
         number(MapSize) + "\" fill=\"none\" stroke=\"#888\"/>\n";
  for (double t : {1.0, 0.5, 0.0, -0.5, -1.0}) {
    char value[32];
    std::snprintf(value, sizeof value, "%s%.3g", clipped && t == 1.0 ? ">= " : clipped && t == -1.0 ? "<= " : "",
                  t * limit);
    out += svg::text(bar_x + BarWidth + 4, Top + (1 - t) / 2 * MapSize + 4, 10, t == 0 ? "0" : value);
  }
  out += svg::vertical_text(bar_x + BarWidth + 62, Top + MapSize / 2, "pair energy (the potential's units)");
  if (!potential.empty()) out += svg::text(Left, height - 10, 10, potential, "start", "#777");
  out += "</svg>\n";
  return out;
}

}  // namespace pairscore
