#include "profile_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace pairscore {

namespace {

constexpr double Width = 960, PanelHeight = 240, Top = 44, Left = 70, Right = 24, PlotHeight = 170;
constexpr const char* ValueColour = "#9ecae1";
constexpr const char* SmoothColour = "#08519c";
constexpr const char* WorstColour = "#cb181d";

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// Text with the characters that XML reserves written as entities.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
    }
  }
  return out;
}

// A step of 1, 2 or 5 times a power of ten giving about `wanted` steps over `span`.
double nice_step(double span, double wanted) {
  const double raw = span / wanted;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= raw) return m * power;
  return 10 * power;
}

// The room a label takes.
struct Box {
  double left, right, top, bottom;
  bool overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};
constexpr double LabelCharWidth = 6.6;  // of an 11-pixel sans-serif, about

struct Panel {
  std::string chain;
  std::vector<const ProfilePoint*> points;
};

}  // namespace

std::string profile_svg(const std::vector<ProfilePoint>& points, const std::string& title, const std::string& quantity,
                        int window, int worst) {
  std::vector<Panel> panels;
  for (const ProfilePoint& point : points) {
    auto panel = std::find_if(panels.begin(), panels.end(), [&](const Panel& p) { return p.chain == point.chain; });
    if (panel == panels.end()) {
      panels.push_back({point.chain, {}});
      panel = panels.end() - 1;
    }
    panel->points.push_back(&point);
  }
  // One scale for all panels, with the zero line always inside it.
  double low = 0, high = 0;
  for (const ProfilePoint& point : points)
    if (point.value && std::isfinite(*point.value)) {
      low = std::min(low, *point.value);
      high = std::max(high, *point.value);
    }
  if (high - low < 1e-9) high = low + 1;
  // Room above the highest values for their labels.
  const double span = high - low;
  low -= 0.05 * span;
  high += 0.2 * span;
  const double height = Top + PanelHeight * static_cast<double>(std::max<std::size_t>(panels.size(), 1)) + 10;
  std::string svg;
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(Width) + "\" height=\"" + number(height) +
         "\" viewBox=\"0 0 " + number(Width) + " " + number(height) + "\" font-family=\"sans-serif\">\n";
  svg += "<rect x=\"0\" y=\"0\" width=\"" + number(Width) + "\" height=\"" + number(height) + "\" fill=\"white\"/>\n";
  svg += "<text x=\"" + number(Left) + "\" y=\"24\" font-size=\"16\">" + escaped(title) + "</text>\n";
  svg += "<text x=\"" + number(Width - Right) + "\" y=\"24\" font-size=\"12\" text-anchor=\"end\" fill=\"#555\">" +
         escaped(quantity) + " per residue (light), smoothed over " + std::to_string(window) +
         " residues (dark); the worst labelled</text>\n";
  const double step = nice_step(high - low, 5);
  for (std::size_t p = 0; p < panels.size(); ++p) {
    const Panel& panel = panels[p];
    const double y0 = Top + PanelHeight * static_cast<double>(p);
    const double count = static_cast<double>(panel.points.size());
    auto x_of = [&](std::size_t k) {
      return Left + (static_cast<double>(k) + 0.5) / count * (Width - Left - Right);
    };
    auto y_of = [&](double v) { return y0 + 20 + (high - v) / (high - low) * PlotHeight; };
    svg += "<g class=\"chain\" data-chain=\"" + escaped(panel.chain) + "\">\n";
    svg += "<text x=\"" + number(Left) + "\" y=\"" + number(y0 + 14) + "\" font-size=\"13\">chain " +
           escaped(panel.chain.empty() ? "(none)" : panel.chain) + "</text>\n";
    // The frame and the ticks.
    svg += "<rect x=\"" + number(Left) + "\" y=\"" + number(y0 + 20) + "\" width=\"" + number(Width - Left - Right) +
           "\" height=\"" + number(PlotHeight) + "\" fill=\"none\" stroke=\"#888\" stroke-width=\"1\"/>\n";
    for (double tick = std::ceil(low / step) * step; tick <= high; tick += step) {
      svg += "<line x1=\"" + number(Left - 4) + "\" x2=\"" + number(Left) + "\" y1=\"" + number(y_of(tick)) +
             "\" y2=\"" + number(y_of(tick)) + "\" stroke=\"#888\"/>\n";
      svg += "<text x=\"" + number(Left - 7) + "\" y=\"" + number(y_of(tick) + 4) +
             "\" font-size=\"11\" text-anchor=\"end\">" + number(std::fabs(tick) < step / 1e6 ? 0.0 : tick) +
             "</text>\n";
    }
    const std::size_t label_every = std::max<std::size_t>(1, panel.points.size() / 12);
    for (std::size_t k = 0; k < panel.points.size(); k += label_every)
      svg += "<text x=\"" + number(x_of(k)) + "\" y=\"" + number(y0 + 20 + PlotHeight + 14) +
             "\" font-size=\"10\" text-anchor=\"middle\">" +
             escaped(panel.points[k]->number + panel.points[k]->insertion) + "</text>\n";
    svg += "<text x=\"" + number((Left + Width - Right) / 2) + "\" y=\"" + number(y0 + 20 + PlotHeight + 28) +
           "\" font-size=\"11\" text-anchor=\"middle\" fill=\"#555\">residue</text>\n";
    svg += "<text transform=\"translate(16," + number(y0 + 20 + PlotHeight / 2) +
           ") rotate(-90)\" font-size=\"11\" text-anchor=\"middle\" fill=\"#555\">" + escaped(quantity) + "</text>\n";
    // The values, each residue a bar from the zero line, and the smoothed
    // line over the residues that have one.
    for (std::size_t k = 0; k < panel.points.size(); ++k) {
      const std::optional<double>& v = panel.points[k]->value;
      if (!v || !std::isfinite(*v)) continue;
      svg += "<line x1=\"" + number(x_of(k)) + "\" x2=\"" + number(x_of(k)) + "\" y1=\"" + number(y_of(0)) +
             "\" y2=\"" + number(y_of(*v)) + "\" stroke=\"" + ValueColour + "\" stroke-width=\"" +
             number(std::max(1.0, (Width - Left - Right) / std::max(count, 1.0) * 0.8)) + "\"/>\n";
    }
    // The zero line over the bars that start from it.
    svg += "<line class=\"zero\" x1=\"" + number(Left) + "\" x2=\"" + number(Width - Right) + "\" y1=\"" +
           number(y_of(0)) + "\" y2=\"" + number(y_of(0)) + "\" stroke=\"black\" stroke-width=\"1.5\"/>\n";
    std::string path;
    for (std::size_t k = 0; k < panel.points.size(); ++k) {
      double sum = 0;
      int n = 0;
      const std::size_t from = k >= static_cast<std::size_t>(window / 2) ? k - static_cast<std::size_t>(window / 2) : 0;
      for (std::size_t j = from; j < panel.points.size() && j <= k + static_cast<std::size_t>(window / 2); ++j)
        if (panel.points[j]->value && std::isfinite(*panel.points[j]->value)) {
          sum += *panel.points[j]->value;
          ++n;
        }
      if (n == 0) continue;
      path += (path.empty() ? "M" : " L") + number(x_of(k)) + " " + number(y_of(sum / n));
    }
    if (!path.empty())
      svg += "<path class=\"smoothed\" d=\"" + path + "\" fill=\"none\" stroke=\"" + SmoothColour +
             "\" stroke-width=\"2.5\"/>\n";
    // The worst residues: the highest values.
    std::vector<std::size_t> order(panel.points.size());
    std::iota(order.begin(), order.end(), 0);
    order.erase(std::remove_if(order.begin(), order.end(),
                               [&](std::size_t k) {
                                 return !panel.points[k]->value || !std::isfinite(*panel.points[k]->value);
                               }),
                order.end());
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return *panel.points[a]->value > *panel.points[b]->value; });
    // Each label above its residue, or as near as it goes without covering
    // another label, and inside the panel.
    std::vector<Box> placed;
    const double top = y0 + 32, bottom = y0 + 20 + PlotHeight - 4;
    for (std::size_t w = 0; w < order.size() && w < static_cast<std::size_t>(worst); ++w) {
      const ProfilePoint& point = *panel.points[order[w]];
      const double x = x_of(order[w]), y = y_of(*point.value);
      const std::string label = point.name + " " + point.number + point.insertion;
      const double half = LabelCharWidth * static_cast<double>(label.size()) / 2;
      const double centre = std::clamp(x, Left + half + 2, Width - Right - half - 2);
      double baseline = std::clamp(y - 7, top, bottom);
      for (double shift : {0.0, -13.0, -26.0, 13.0 + 14, 26.0 + 14, -39.0, 39.0 + 14}) {
        const double candidate = std::clamp(y - 7 + shift, top, bottom);
        const Box box{centre - half, centre + half, candidate - 11, candidate + 2};
        if (std::none_of(placed.begin(), placed.end(), [&](const Box& other) { return box.overlaps(other); })) {
          baseline = candidate;
          break;
        }
      }
      placed.push_back({centre - half, centre + half, baseline - 11, baseline + 2});
      svg += "<circle class=\"worst\" cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"4\" fill=\"" +
             WorstColour + "\"/>\n";
      svg += "<text x=\"" + number(centre) + "\" y=\"" + number(baseline) +
             "\" font-size=\"11\" text-anchor=\"middle\" fill=\"" + WorstColour +
             "\" stroke=\"white\" stroke-width=\"3\" paint-order=\"stroke\">" + escaped(label) +
             "</text>\n";
    }
    svg += "</g>\n";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace pairscore
