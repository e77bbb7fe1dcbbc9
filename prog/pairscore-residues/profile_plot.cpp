#include "profile_plot.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "svg_text.h"

namespace pairscore {

namespace {

using svg::number;

constexpr double Width = 960, PanelHeight = 240, Top = 54, Left = 70, Right = 24, PlotHeight = 170, Bottom = 30;
constexpr const char* ValueColour = "#9ecae1";
constexpr const char* SmoothColour = "#08519c";
constexpr const char* WorstColour = "#cb181d";
constexpr const char* HeteroColour = "#e6550d";
constexpr const char* ThresholdColour = "#a50f15";

struct Panel {
  std::string chain;
  std::vector<const ProfilePoint*> points;
};

bool has_value(const ProfilePoint& point) { return point.value && std::isfinite(*point.value); }

// The chains in the order they first appear, each with its residues.
std::vector<Panel> panels_of(const std::vector<ProfilePoint>& points) {
  std::vector<Panel> panels;
  for (const ProfilePoint& point : points) {
    auto panel = std::find_if(panels.begin(), panels.end(), [&](const Panel& p) { return p.chain == point.chain; });
    if (panel == panels.end()) {
      panels.push_back({point.chain, {}});
      panel = panels.end() - 1;
    }
    panel->points.push_back(&point);
  }
  return panels;
}

// The y-scale: the range asked for, or the values' own with the zero line
// inside and room above the highest for their labels.
std::pair<double, double> scale_of(const std::vector<ProfilePoint>& points, const ProfileOptions& options) {
  if (options.range) return *options.range;
  double low = 0, high = 0;
  for (const ProfilePoint& point : points)
    if (has_value(point)) {
      low = std::min(low, *point.value);
      high = std::max(high, *point.value);
    }
  if (high - low < 1e-9) high = low + 1;
  const double span = high - low;
  return {low - 0.05 * span, high + 0.2 * span};
}

// The room a label takes.
struct Box {
  double left, right, top, bottom;
  bool overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

// Where the axes of one panel put a residue and a value.
struct PanelGeometry {
  double y0, low, high;
  std::size_t count;
  double x(std::size_t k) const {
    return Left + (static_cast<double>(k) + 0.5) / static_cast<double>(count) * (Width - Left - Right);
  }
  // A value beyond the range lies at its edge.
  double y(double v) const { return y0 + 20 + (high - std::clamp(v, low, high)) / (high - low) * PlotHeight; }
};

std::string frame_and_ticks(const Panel& panel, const PanelGeometry& g, const std::string& quantity) {
  std::string out = svg::text(Left, g.y0 + 14, 13, "chain " + (panel.chain.empty() ? "(none)" : panel.chain));
  out += "<rect x=\"" + number(Left) + "\" y=\"" + number(g.y0 + 20) + "\" width=\"" + number(Width - Left - Right) +
         "\" height=\"" + number(PlotHeight) + "\" fill=\"none\" stroke=\"#888\" stroke-width=\"1\"/>\n";
  const double step = svg::nice_step(g.high - g.low, 5);
  for (double tick = std::ceil(g.low / step) * step; tick <= g.high + step * 1e-9; tick += step) {
    out += "<line x1=\"" + number(Left - 4) + "\" x2=\"" + number(Left) + "\" y1=\"" + number(g.y(tick)) + "\" y2=\"" +
           number(g.y(tick)) + "\" stroke=\"#888\"/>\n";
    out += svg::text(Left - 7, g.y(tick) + 4, 11, number(std::fabs(tick) < step / 1e6 ? 0.0 : tick), "end");
  }
  const std::size_t label_every = std::max<std::size_t>(1, panel.points.size() / 12);
  for (std::size_t k = 0; k < panel.points.size(); k += label_every)
    out += svg::text(g.x(k), g.y0 + 20 + PlotHeight + 14, 10, panel.points[k]->number + panel.points[k]->insertion,
                     "middle");
  out += svg::text((Left + Width - Right) / 2, g.y0 + 20 + PlotHeight + 28, 11, "residue", "middle", "#555");
  out += svg::vertical_text(16, g.y0 + 20 + PlotHeight / 2, quantity);
  return out;
}

// Each residue a bar from the zero line (one beyond the range ends at its
// edge with a notch), the residues next to a HETATM group marked below the
// axis, then the zero line over the bars.
std::string bars(const Panel& panel, const PanelGeometry& g) {
  std::string out;
  const double bar = std::max(1.0, (Width - Left - Right) / std::max<double>(static_cast<double>(g.count), 1.0) * 0.8);
  for (std::size_t k = 0; k < panel.points.size(); ++k) {
    const ProfilePoint& point = *panel.points[k];
    if (point.near_hetero)
      out += "<rect class=\"near-het\" x=\"" + number(g.x(k) - std::max(bar, 3.0) / 2) + "\" y=\"" +
             number(g.y0 + 20 + PlotHeight - 5) + "\" width=\"" + number(std::max(bar, 3.0)) +
             "\" height=\"5\" fill=\"" + HeteroColour + "\"/>\n";
    if (!has_value(point)) continue;
    const double v = *point.value;
    out += "<line x1=\"" + number(g.x(k)) + "\" x2=\"" + number(g.x(k)) + "\" y1=\"" + number(g.y(0)) + "\" y2=\"" +
           number(g.y(v)) + "\" stroke=\"" + ValueColour + "\" stroke-width=\"" + number(bar) + "\"/>\n";
    if (v > g.high || v < g.low)
      out += "<line class=\"beyond\" x1=\"" + number(g.x(k) - 4) + "\" x2=\"" + number(g.x(k) + 4) + "\" y1=\"" +
             number(g.y(v)) + "\" y2=\"" + number(g.y(v)) + "\" stroke=\"" + SmoothColour + "\" stroke-width=\"2\"/>\n";
  }
  out += "<line class=\"zero\" x1=\"" + number(Left) + "\" x2=\"" + number(Width - Right) + "\" y1=\"" +
         number(g.y(0)) + "\" y2=\"" + number(g.y(0)) + "\" stroke=\"black\" stroke-width=\"1.5\"/>\n";
  return out;
}

// A dashed line at the threshold, labelled at its right end, when it is within the scale.
std::string threshold_line(const PanelGeometry& g, const std::optional<double>& threshold) {
  if (!threshold || *threshold < g.low || *threshold > g.high) return {};
  const double y = g.y(*threshold);
  char value[32];
  std::snprintf(value, sizeof value, "%g", *threshold);
  return "<line class=\"threshold\" x1=\"" + number(Left) + "\" x2=\"" + number(Width - Right) + "\" y1=\"" +
         number(y) + "\" y2=\"" + number(y) + "\" stroke=\"" + ThresholdColour +
         "\" stroke-width=\"1.2\" stroke-dasharray=\"6 4\"/>\n" +
         svg::text(Width - Right - 4, y - 4, 10, std::string("probably wrong above ") + value, "end", ThresholdColour);
}

// The mean of the values within `window` residues of each, as one line.
std::string smoothed(const Panel& panel, const PanelGeometry& g, int window) {
  std::string path;
  const auto half = static_cast<std::size_t>(window / 2);
  for (std::size_t k = 0; k < panel.points.size(); ++k) {
    double sum = 0;
    int n = 0;
    for (std::size_t j = k >= half ? k - half : 0; j < panel.points.size() && j <= k + half; ++j)
      if (has_value(*panel.points[j])) {
        sum += *panel.points[j]->value;
        ++n;
      }
    if (n == 0) continue;
    path += (path.empty() ? "M" : " L") + number(g.x(k)) + " " + number(g.y(sum / n));
  }
  if (path.empty()) return {};
  return "<path class=\"smoothed\" d=\"" + path + "\" fill=\"none\" stroke=\"" + SmoothColour +
         "\" stroke-width=\"2.5\"/>\n";
}

// The worst residues (the highest values): a dot on each, and its label
// above it or as near as it fits inside the panel without covering another
// label, tied to its dot by a line when it had to move; a label that fits
// nowhere is left out (its dot stays).
std::string worst_labels(const Panel& panel, const PanelGeometry& g, int worst) {
  std::vector<std::size_t> order;
  for (std::size_t k = 0; k < panel.points.size(); ++k)
    if (has_value(*panel.points[k])) order.push_back(k);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return *panel.points[a]->value > *panel.points[b]->value; });
  if (order.size() > static_cast<std::size_t>(worst)) order.resize(static_cast<std::size_t>(worst));
  std::string out;
  std::vector<Box> placed;
  const double top = g.y0 + 32, bottom = g.y0 + 20 + PlotHeight - 4;
  for (std::size_t k : order) {
    const ProfilePoint& point = *panel.points[k];
    const double x = g.x(k), y = g.y(*point.value);
    out += "<circle class=\"worst\" cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"4\" fill=\"" + WorstColour +
           "\"/>\n";
    const std::string label = point.name + " " + point.number + point.insertion;
    const double half = svg::text_width(label, 11) / 2 + 1;
    // Places near the residue first: above it, then a line higher or lower,
    // then beside it, each kept inside the panel.
    bool found = false;
    Box box{};
    for (double dy : {0.0, -13.0, -26.0, 27.0, 40.0, -39.0, 53.0, -52.0, 66.0})
      for (double dx : {0.0, -half - 6, half + 6, -2 * half - 12, 2 * half + 12}) {
        if (found) break;
        const double centre = std::clamp(x + dx, Left + half + 2, Width - Right - half - 2);
        const double baseline = std::clamp(y - 7 + dy, top, bottom);
        const Box candidate{centre - half, centre + half, baseline - 11, baseline + 2};
        if (std::none_of(placed.begin(), placed.end(), [&](const Box& other) { return candidate.overlaps(other); })) {
          box = candidate;
          found = true;
        }
      }
    if (!found) continue;
    placed.push_back(box);
    // A label moved off its dot is tied to it by a thin line.
    const double tie_x = std::clamp(x, box.left, box.right), tie_y = std::clamp(y, box.top, box.bottom);
    if (std::hypot(tie_x - x, tie_y - y) > 6)
      out += "<line class=\"leader\" x1=\"" + number(x) + "\" y1=\"" + number(y) + "\" x2=\"" + number(tie_x) +
             "\" y2=\"" + number(tie_y) + "\" stroke=\"" + WorstColour + "\" stroke-width=\"0.8\"/>\n";
    out += "<text class=\"worst-label\" x=\"" + number((box.left + box.right) / 2) + "\" y=\"" + number(box.bottom - 2) +
           "\" font-size=\"11\" text-anchor=\"middle\" fill=\"" + WorstColour +
           "\" stroke=\"white\" stroke-width=\"3\" paint-order=\"stroke\">" + svg::escaped(label) + "</text>\n";
  }
  return out;
}

}  // namespace

std::string profile_svg(const std::vector<ProfilePoint>& points, const ProfileOptions& options) {
  const std::vector<Panel> panels = panels_of(points);
  const auto [low, high] = scale_of(points, options);
  const bool any_hetero = std::any_of(points.begin(), points.end(), [](const ProfilePoint& p) { return p.near_hetero; });
  // Title, caption and footer within the width: the title shrunk, the others wrapped.
  const double text_width = Width - Left - Right;
  const std::vector<std::string> caption =
      svg::wrapped(options.quantity + " per residue (light), smoothed over " + std::to_string(options.window) +
                       " residues (dark); the worst labelled" +
                       (options.threshold ? "; dashed: above it probably wrong" : "") +
                       (any_hetero ? "; orange below the axis: next to a HETATM group not scored" : ""),
                   12, text_width);
  const std::vector<std::string> footer =
      options.potential.empty() ? std::vector<std::string>() : svg::wrapped(options.potential, 10, Width - Left - 4);
  const double top = Top + 15 * static_cast<double>(caption.size() - 1);
  const double height = top + PanelHeight * static_cast<double>(std::max<std::size_t>(panels.size(), 1)) + Bottom +
                        12.5 * static_cast<double>(footer.empty() ? 0 : footer.size() - 1);
  std::string out = svg::header(Width, height);
  out += svg::text(Left, 22, svg::fitting_size(options.title, 16, text_width), options.title);
  out += svg::text_lines(Left, 40, 12, caption, "#555");
  for (std::size_t p = 0; p < panels.size(); ++p) {
    const Panel& panel = panels[p];
    const PanelGeometry g{top + PanelHeight * static_cast<double>(p), low, high, panel.points.size()};
    out += "<g class=\"chain\" data-chain=\"" + svg::escaped(panel.chain) + "\">\n";
    out += frame_and_ticks(panel, g, options.quantity);
    out += bars(panel, g);
    out += threshold_line(g, options.threshold);
    out += smoothed(panel, g, options.window);
    out += worst_labels(panel, g, options.worst);
    out += "</g>\n";
  }
  out += svg::text_lines(Left, height - 10 - 12.5 * static_cast<double>(footer.empty() ? 0 : footer.size() - 1), 10,
                         footer, "#777");
  out += "</svg>\n";
  return out;
}

}  // namespace pairscore
