/*
 * Builds one SVG heatmap string from a residue list and its pair energies. The pairs are first
 * summed into a sparse map of cells, and the colour limit is taken from those sums. Chain names
 * and wrapped texts are laid out next, because the page height depends on how many rows they need
 * and the header states it. Drawing then appends elements back to front, since SVG paints later
 * elements over earlier ones.
 */
#include "pair_map.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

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
  // Rounds up, so the axis never exceeds MostCells: 1500 residues give blocks of 3 and 500 cells.
  // The last block may hold fewer residues.
  const std::size_t block = n > MostCells ? (n + MostCells - 1) / MostCells : 1;
  // An empty residue list still counts as one cell, which keeps the division below defined.
  const std::size_t cells = n == 0 ? 1 : (n + block - 1) / block;
  const double cell = MapSize / static_cast<double>(cells);
  // The cells' sums, both halves of the matrix.
  std::map<std::pair<std::size_t, std::size_t>, double> sums;
  for (const ResiduePairs::Pair& pair : pairs) {
    // Both indices must be positions in residues, from 0 to n - 1, or the cell falls outside the
    // map.
    const std::size_t a = static_cast<std::size_t>(pair.a) / block, b = static_cast<std::size_t>(pair.b) / block;
    sums[{a, b}] += pair.energy;
    // The mirror half is filled here, so each pair must be listed once only. A cell on the
    // diagonal is its own mirror and is added to once, also when two different residues share a
    // block.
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
    // With 1000 magnitudes this is index 990. With exactly 100 it is index 99, the largest itself,
    // so clipping needs more than 100 cells.
    const double percentile = magnitudes[magnitudes.size() * 99 / 100];
    // A zero percentile, when nearly all cells are 0, can't serve as a scale, so the largest
    // magnitude stays.
    if (percentile > 0 && limit > 1.5 * percentile) {
      limit = percentile;
      clipped = true;
    }
  }
  // Energies that are all 0 would otherwise make e / limit divide by zero.
  if (!(limit > 0)) limit = 1.0;

  // The chains' names below the map, each from where its chain begins, in
  // the first row where it overlaps no other name.
  struct ChainLabel {
    double x;
    std::string text;
    int row;
  };
  std::vector<ChainLabel> chain_labels;
  std::vector<double> row_ends;  // where the last name of each row ends
  for (std::size_t r = 0; r < n; ++r) {
    // Only a change from the previous residue counts, so a chain name that returns later in the
    // list is labelled again.
    if (r > 0 && residues[r].chain == residues[r - 1].chain) continue;
    const double x = Left + static_cast<double>(r / block) * cell + 2;
    const std::string text = "chain " + (residues[r].chain.empty() ? "(none)" : residues[r].chain);
    // Takes the first row whose last name ends at least 6 units before x. If one ends at 120, a
    // name starting at 123 moves down a row.
    std::size_t row = 0;
    while (row < row_ends.size() && row_ends[row] + 6 > x) ++row;
    if (row == row_ends.size()) row_ends.push_back(0);
    row_ends[row] = x + svg::text_width(text, 11);
    chain_labels.push_back({x, text, static_cast<int>(row)});
  }
  const double width = Left + MapSize + BarGap + BarWidth + Right;
  const std::vector<std::string> caption = svg::wrapped(
      "energy of each pair of residues" +
          (block > 1 ? " (blocks of " + std::to_string(block) + " residues, summed)" : std::string()) +
          "; blue favourable, red unfavourable, grey no scored pair",
      12, width - Left - 10);
  const std::vector<std::string> footer =
      potential.empty() ? std::vector<std::string>() : svg::wrapped(potential, 10, width - Left - 10);
  // The subtraction is unsigned and relies on at least one caption line. Two lines move the map
  // down by 15.
  const double top = Top + 15 * static_cast<double>(caption.size() - 1);
  // Bottom already has room for the first row of names, so three rows add 28.
  const double label_rows = 14 * static_cast<double>(row_ends.size() > 1 ? row_ends.size() - 1 : 0);
  const double height =
      top + MapSize + Bottom + label_rows + 12.5 * static_cast<double>(footer.empty() ? 0 : footer.size() - 1);
  std::string out = svg::header(width, height);
  out += svg::text(Left, 26, svg::fitting_size(title, 16, width - Left - 10), title);
  out += svg::text_lines(Left, 44, 12, caption, "#555");
  // The grey of unscored pairs is this background showing through, as sums holds only cells that
  // some pair touched.
  out += "<rect x=\"" + number(Left) + "\" y=\"" + number(top) + "\" width=\"" + number(MapSize) + "\" height=\"" +
         number(MapSize) + "\" fill=\"#e4e4e4\" stroke=\"#888\"/>\n";
  // crispEdges turns off edge smoothing, which could show as thin seams between neighbouring
  // cells.
  out += "<g class=\"cells\" shape-rendering=\"crispEdges\">\n";
  // Each cell says what it holds, so that a reader (or a test) can take the
  // values back: its row and column (of blocks) and its energy.
  for (const auto& [at, e] : sums)
    out += "<rect data-a=\"" + std::to_string(at.first) + "\" data-b=\"" + std::to_string(at.second) +
           "\" data-energy=\"" + shortest_text(e) + "\" x=\"" + number(Left + static_cast<double>(at.first) * cell) + "\" y=\"" +
           number(top + static_cast<double>(at.second) * cell) + "\" width=\"" + number(std::max(cell, 0.6)) +
           "\" height=\"" + number(std::max(cell, 0.6)) + "\" fill=\"" + svg::diverging(e / limit) + "\"/>\n";
  out += "</g>\n";
  // A line where each chain begins, and its name.
  for (std::size_t r = 0; r < n; ++r) {
    // Must stay the same test as the one that made chain_labels, or lines and names would
    // disagree.
    if (r > 0 && residues[r].chain == residues[r - 1].chain) continue;
    // Integer division snaps a chain that starts inside a block to that block's edge.
    const double at = static_cast<double>(r / block) * cell;
    if (r > 0) {
      out += "<line class=\"chain-start\" x1=\"" + number(Left + at) + "\" x2=\"" + number(Left + at) + "\" y1=\"" +
             number(top) + "\" y2=\"" + number(top + MapSize) + "\" stroke=\"#333\" stroke-width=\"1\"/>\n";
      out += "<line class=\"chain-start\" x1=\"" + number(Left) + "\" x2=\"" + number(Left + MapSize) + "\" y1=\"" +
             number(top + at) + "\" y2=\"" + number(top + at) + "\" stroke=\"#333\" stroke-width=\"1\"/>\n";
    }
  }
  for (const ChainLabel& label : chain_labels)
    out += svg::text(label.x, top + MapSize + 44 + 14 * label.row, 11, label.text);
  // Residue numbers along both axes, about a dozen.
  const std::size_t every = std::max<std::size_t>(1, n / 12);
  for (std::size_t r = 0; r < n; r += every) {
    const double at = (static_cast<double>(r / block) + 0.5) * cell;
    const std::string label = residues[r].number + residues[r].insertion;
    out += svg::text(Left + at, top + MapSize + 16, 10, label, "middle");
    out += svg::text(Left - 6, top + at + 3, 10, label, "end");
  }
  out += svg::text(Left + MapSize / 2, top + MapSize + 30, 11, "residue", "middle", "#555");
  out += svg::vertical_text(Left - 50, top + MapSize / 2, "residue");
  // The colour bar, -limit at the bottom to +limit at the top, with its unit.
  const double bar_x = Left + MapSize + BarGap;
  constexpr int Steps = 64;
  for (int k = 0; k < Steps; ++k) {
    // The value at the strip's middle, from about 0.984 at the top to -0.984 at the bottom.
    const double t = 1 - 2 * (k + 0.5) / Steps;
    // The extra 0.5 of height overlaps the next strip, so no gap shows between them.
    out += "<rect x=\"" + number(bar_x) + "\" y=\"" + number(top + MapSize * k / Steps) + "\" width=\"" +
           number(BarWidth) + "\" height=\"" + number(MapSize / Steps + 0.5) + "\" fill=\"" + svg::diverging(t) + "\"/>\n";
  }
  out += "<rect x=\"" + number(bar_x) + "\" y=\"" + number(top) + "\" width=\"" + number(BarWidth) + "\" height=\"" +
         number(MapSize) + "\" fill=\"none\" stroke=\"#888\"/>\n";
  for (double t : {1.0, 0.5, 0.0, -0.5, -1.0}) {
    char value[32];
    std::snprintf(value, sizeof value, "%s%.3g", clipped && t == 1.0 ? ">= " : clipped && t == -1.0 ? "<= " : "",
                  t * limit);
    // Maps t from 1 at the top to -1 at the bottom: -0.5 lands 540 below top.
    out += svg::text(bar_x + BarWidth + 4, top + (1 - t) / 2 * MapSize + 4, 10, t == 0 ? "0" : value);
  }
  out += svg::vertical_text(bar_x + BarWidth + 62, top + MapSize / 2, "pair energy (the potential's units)");
  // Starts higher by the same amount that extra footer lines added to the height.
  out += svg::text_lines(Left, height - 10 - 12.5 * static_cast<double>(footer.empty() ? 0 : footer.size() - 1), 10,
                         footer, "#777");
  out += "</svg>\n";
  return out;
}

}  // namespace pairscore
