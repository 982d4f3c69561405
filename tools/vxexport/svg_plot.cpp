/*
 * Draws the profiles by walking the files repeatedly instead of holding their rows. Survey makes
 * the first walk, creating a panel for each line number of a file and gathering its ranges;
 * plotSvg then gives strips to the channels that have values and stacks the panels. After the
 * styles and frames, a Drawing walks each file once for the marks and once for each channel,
 * writing straight to the output. Both sinks share the panels and their index, which must not
 * change once drawing begins, as Drawing keeps a pointer to the current panel.
 */
#include "svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "station_unit.h"
#include "svg_text.h"

namespace {

constexpr double kWidth = 960, kLeft = 78, kRight = 24;
constexpr double kTitle = 34, kStrip = 110, kStripGap = 22, kAxis = 40, kPanelGap = 24;
const char* const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"};

// Starts with lo above hi, which is how empty() knows that nothing was added; the first value sets
// both.
struct Range {
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  void add(double v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  bool empty() const { return lo > hi; }
  // A little room around the values; a single value gets some too.
  Range padded() const {
    Range r = *this;
    // Four percent on each side: 0 to 100 becomes -4 to 104. A single 200 becomes 190 to 210 and a
    // single 0 becomes -1 to 1, so that xOf and yOf do not divide by zero. An empty range gives no
    // usable result, so callers ask only for ranges that hold a value.
    double d = (r.hi - r.lo) * 0.04;
    if (d < 1e-9) d = std::max(std::fabs(r.lo) * 0.05, 1.0);
    r.lo -= d;
    r.hi += d;
    return r;
  }
};

// Filled in two stages: the first walk sets the names, ranges and reading count, then plotSvg sets
// the strips and top.
struct Panel {
  int file = 0, line = 0;
  std::string name;
  char direction = ' ';
  StationUnit unit = StationUnit::Count;
  Range stations;
  std::vector<Range> values;  // by column
  std::vector<int> strip;     // by column: its strip, or -1
  int strips = 0;
  long readings = 0;
  double top = 0;
  // The gap lies above each strip and holds its label. Two strips take 34 + 2 * (110 + 22) + 40 =
  // 338 pixels.
  double height() const { return kTitle + strips * (kStrip + kStripGap) + kAxis; }
  double stripTop(int s) const { return top + kTitle + kStripGap + s * (kStrip + kStripGap); }
};

// A data file's text (code page 437) for the picture.
std::string xml(const std::string& s) {
  return xmlText(Output::utf8(s));
}

std::vector<double> ticks(const Range& r, int wanted, int* decimals) {
  return roundTicks(r.lo, r.hi, wanted, decimals);
}

std::string number(double v, int decimals) {
  char b[48];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

// Stations 0 to 100 are padded to -4 to 104, so station 0 lands at 78 + 4 / 108 * 858 = 109.8.
double xOf(const Panel& p, double station) {
  const Range r = p.stations.padded();
  return kLeft + (station - r.lo) / (r.hi - r.lo) * (kWidth - kLeft - kRight);
}
// SVG's y grows downwards, so the value is measured up from the strip's bottom edge. The column
// must have a strip: one without has -1 there and an empty range.
double yOf(const Panel& p, int col, double v) {
  const Range r = p.values[col].padded();
  return p.stripTop(p.strip[col]) + kStrip - (v - r.lo) / (r.hi - r.lo) * kStrip;
}

using PanelIndex = std::map<std::pair<int, int>, size_t>;

// First walk: the panels and their ranges.
class Survey : public WalkSink {
 public:
  Survey(int file, const ChannelColumns& cols, std::vector<Panel>& panels, PanelIndex& index)
      : file_(file), cols_(cols), panels_(panels), index_(index) {}
  void row(const Row& r) override {
    if (!r.hasStation || r.deleted) return;
    // Keyed by file as well as number, so equal line numbers in two files get panels of their own,
    // while a line resumed later in the same file goes on in its first panel.
    auto key = std::make_pair(file_, r.lineNumber);
    auto it = index_.find(key);
    if (it == index_.end()) {
      Panel p;
      p.file = file_;
      p.line = r.lineNumber;
      p.name = r.line;
      p.direction = r.direction;
      p.unit = r.stationUnit;
      p.values.resize(cols_.names().size());
      p.strip.assign(cols_.names().size(), -1);
      // The index holds a place in panels, not a pointer, because the vector moves its elements as
      // it grows. size() is read before the push, so it is the new panel's place.
      it = index_.emplace(key, panels_.size()).first;
      panels_.push_back(std::move(p));
    }
    Panel& p = panels_[it->second];
    // Rows other than readings widen the station range too, so that a comment's mark falls inside
    // the axis.
    p.stations.add(r.station);
    if (r.kind != RowKind::Reading) return;
    ++p.readings;
    for (size_t c = 0; c < p.values.size(); ++c) {
      float v;
      if (channelValue(r, cols_, static_cast<int>(c), &v) && std::isfinite(v)) p.values[c].add(v);
    }
  }

 private:
  int file_;
  const ChannelColumns& cols_;
  std::vector<Panel>& panels_;
  PanelIndex& index_;
};

// Later walks: the marks, or the curve of one channel, panel by panel.
class Drawing : public WalkSink {
 public:
  Drawing(int file, int col, const ChannelColumns& cols, const std::vector<Panel>& panels,
          const PanelIndex& index, Output& out)
      : file_(file), col_(col), cols_(cols), panels_(panels), index_(index), out_(out) {}
  // The last curve has no later panel to close it, so its path is finished here. The object must
  // be gone before anything else writes to out.
  ~Drawing() override { endPath(); }
  void row(const Row& r) override {
    if (!r.hasStation || r.deleted) return;
    auto it = index_.find({file_, r.lineNumber});
    if (it == index_.end()) return;
    const Panel& p = panels_[it->second];
    if (p.strips == 0) return;
    if (col_ < 0) {
      marks(p, r);
      return;
    }
    // A station set by hand starts the curve afresh: the stations jump.
    if (r.kind == RowKind::Station) {
      if (&p == panel_) breakNext_ = true;
      return;
    }
    float v;
    // A reading without a usable value is passed over with the path left open, so the next value
    // is joined to the one before the gap.
    if (p.strip[col_] < 0 || !channelValue(r, cols_, col_, &v) || !std::isfinite(v)) return;
    const std::string x = px(xOf(p, r.station)), y = px(yOf(p, col_, v));
    // Rows that come back to an earlier panel open another path element for it.
    if (&p != panel_) {
      endPath();
      panel_ = &p;
      out_.put("<path class=\"c");
      out_.putInt(col_);
      out_.put("\" d=\"M");
      step_ = 0;
      breakNext_ = false;
    } else {
      // Where the stations step back against the way the line runs, the
      // curve breaks too.
      const double d = r.station - lastStation_;
      // Stations 10, 11, 12, 5 run up until the step of -7 disagrees, so a new M starts at 5 and
      // the direction is unknown again. Equal stations give 0 and change nothing.
      const int step = d > 0 ? 1 : d < 0 ? -1 : 0;
      if (step != 0 && step_ != 0 && step != step_) breakNext_ = true;
      if (step != 0 && !breakNext_) step_ = step;
      if (breakNext_) {
        breakNext_ = false;
        step_ = 0;
        out_.put(" M");
      } else if (x == lastX_ && y == lastY_) {
        // A reading on the same tenth of a pixel adds nothing to the curve. lastStation_ stays
        // with the point last written.
        return;
      } else {
        out_.put(" L");
      }
    }
    lastStation_ = r.station;
    out_.put(x);
    out_.put(',');
    out_.put(y);
    lastX_ = x;
    lastY_ = y;
  }

 private:
  // Does nothing when no path is open, so row() and the destructor can both call it. The quote
  // closes the d attribute that row() left open.
  void endPath() {
    if (!panel_) return;
    out_.put('"');
    // Dots at the readings while there is room for them.
    if (panel_->readings <= 300) {
      // The name must match the marker ids plotSvg writes in defs.
      const std::string dot = "url(#dot" + std::to_string(col_) + ")";
      out_.put(" marker-start=\"" + dot + "\" marker-mid=\"" + dot + "\" marker-end=\"" + dot +
               "\"");
    }
    out_.put("/>\n");
    panel_ = nullptr;
  }
  void marks(const Panel& p, const Row& r) {
    const double x = xOf(p, r.station);
    const double top = p.top + kTitle + kStripGap;
    const double bottom = p.stripTop(p.strips - 1) + kStrip;
    if (r.kind == RowKind::Comment) {
      out_.put("<line class=\"comment\" x1=\"" + px(x) + "\" y1=\"" + px(top) + "\" x2=\"" + px(x) +
               "\" y2=\"" + px(bottom) + "\"/><text class=\"comment\" transform=\"translate(" +
               px(x + 3) + "," + px(top + 4) + ") rotate(90)\">" + xml(r.comment) + "</text>\n");
    } else if (r.kind == RowKind::Reading && r.model->hasStatus && r.values.mkr == 'M') {
      // A triangle with its tip on the last strip's bottom edge and its base 8 pixels below.
      out_.put("<path class=\"marker\" d=\"M" + px(x) + "," + px(bottom) + " l-4,8 h8 z\"/>\n");
    }
  }

  int file_, col_;
  const ChannelColumns& cols_;
  const std::vector<Panel>& panels_;
  const PanelIndex& index_;
  Output& out_;
  const Panel* panel_ = nullptr;
  std::string lastX_, lastY_;
  double lastStation_ = 0;
  int step_ = 0;  // the way the stations run: 1 up, -1 down, 0 not yet known
  bool breakNext_ = false;
};

// Needs a panel with at least one strip, since the axis hangs from the bottom of the last one.
void frame(const Panel& p, const ChannelColumns& cols, const std::string& file, Output& out) {
  const double right = kWidth - kRight;
  std::string title = file + ": line " + p.name;
  if (p.direction != ' ') title += std::string(" (") + p.direction + ")";
  out.put("<text class=\"title\" x=\"" + px(kLeft) + "\" y=\"" + px(p.top + 22) + "\">" +
          xml(title) + "</text>\n");
  int xd = 0;
  // Worked out once: the same ticks give the grid lines of each strip and the labels under the
  // last. They come from the padded range xOf uses, so they stay within the strip's edges.
  const std::vector<double> xt = ticks(p.stations.padded(), 8, &xd);
  const double bottom = p.stripTop(p.strips - 1) + kStrip;
  for (size_t c = 0; c < p.strip.size(); ++c) {
    const int s = p.strip[c];
    if (s < 0) continue;
    const double top = p.stripTop(s);
    out.put("<text class=\"label c" + std::to_string(c) + "\" x=\"" + px(kLeft) + "\" y=\"" +
            px(top - 6) + "\">" +
            xml(cols.label(static_cast<int>(c)) + " (" + cols.unit(static_cast<int>(c)) + ")") +
            "</text>\n");
    out.put("<rect class=\"strip\" x=\"" + px(kLeft) + "\" y=\"" + px(top) + "\" width=\"" +
            px(right - kLeft) + "\" height=\"" + px(kStrip) + "\"/>\n");
    int yd = 0;
    for (double v : ticks(p.values[c].padded(), 4, &yd)) {
      const double y = yOf(p, static_cast<int>(c), v);
      out.put("<line class=\"grid\" x1=\"" + px(kLeft) + "\" y1=\"" + px(y) + "\" x2=\"" +
              px(right) + "\" y2=\"" + px(y) + "\"/><line class=\"tick\" x1=\"" + px(kLeft - 5) +
              "\" y1=\"" + px(y) + "\" x2=\"" + px(kLeft) + "\" y2=\"" + px(y) +
              "\"/><text class=\"ytick\" x=\"" + px(kLeft - 8) + "\" y=\"" + px(y + 4) + "\">" +
              number(v, yd) + "</text>\n");
    }
    for (double v : xt) {
      const double x = xOf(p, v);
      out.put("<line class=\"grid\" x1=\"" + px(x) + "\" y1=\"" + px(top) + "\" x2=\"" + px(x) +
              "\" y2=\"" + px(top + kStrip) + "\"/>\n");
    }
  }
  for (double v : xt) {
    const double x = xOf(p, v);
    out.put("<line class=\"tick\" x1=\"" + px(x) + "\" y1=\"" + px(bottom) + "\" x2=\"" + px(x) +
            "\" y2=\"" + px(bottom + 5) + "\"/><text class=\"xtick\" x=\"" + px(x) + "\" y=\"" +
            px(bottom + 18) + "\">" + number(v, xd) + "</text>\n");
  }
  out.put("<text class=\"axis\" x=\"" + px((kLeft + right) / 2) + "\" y=\"" + px(bottom + 34) +
          "\">" + stationAxisLabel(p.unit) + "</text>\n");
}

}  // namespace

void plotSvg(const std::vector<PlotInput>& files, const ChannelColumns& cols, Output& out) {
  std::vector<Panel> panels;
  PanelIndex index;
  for (size_t f = 0; f < files.size(); ++f) {
    Survey s(static_cast<int>(f), cols, panels, index);
    files[f].walk(s, true);
  }
  double y = 0;
  for (Panel& p : panels) {
    // Strips are numbered in column order without holes: values in columns 0 and 2 alone give
    // strips 0 and 1.
    for (size_t c = 0; c < p.values.size(); ++c)
      if (!p.values[c].empty()) p.strip[c] = p.strips++;
    if (p.strips == 0) continue;  // comments only: nothing to draw them against
    p.top = y;
    // Two panels of one strip, 206 pixels each, start at 0 and 230 and leave y at 460.
    y += p.height() + kPanelGap;
  }
  const double height = std::max(y, 60.0);
  putSvgStart(out, kWidth, height);
  // The curves' classes are c0, c1 and so on, which path[class^=c] picks out to leave them
  // unfilled; the marker triangles are paths too, but keep their fill.
  out.put(
      "<style>.title{font-size:14px;font-weight:bold}.strip{fill:none;stroke:#444}"
      ".grid{stroke:#ddd}.tick{stroke:#444}.ytick{text-anchor:end}.xtick,.axis{text-anchor:"
      "middle}.comment{stroke:#777;stroke-dasharray:4,3;fill:#555}text.comment{stroke:white;stroke-"
      "width:3px;paint-order:stroke;fill:#333}"
      ".marker{fill:#e377c2}path[class^=c]{fill:none;stroke-width:1.3}");
  // A strip's label carries its curve's class, so the text rule takes the stroke off again, or the
  // letters would be outlined. Colours repeat after six channels; the 6 here and below must match
  // kColours.
  for (size_t c = 0; c < cols.names().size(); ++c) {
    const char* colour = kColours[c % 6];
    out.put(".c" + std::to_string(c) + "{stroke:" + colour + "}text.c" + std::to_string(c) +
            "{fill:" + colour + ";stroke:none}");
  }
  out.put("</style>\n<defs>");
  for (size_t c = 0; c < cols.names().size(); ++c)
    out.put("<marker id=\"dot" + std::to_string(c) +
            "\" viewBox=\"0 0 4 4\" refX=\"2\" refY=\"2\" markerWidth=\"4\" "
            "markerHeight=\"4\"><circle cx=\"2\" cy=\"2\" r=\"1.6\" fill=\"" +
            kColours[c % 6] + "\"/></marker>");
  out.put("</defs>\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n");
  if (y == 0) out.put("<text x=\"20\" y=\"34\">No readings to plot.</text>\n");
  for (const Panel& p : panels)
    if (p.strips > 0) frame(p, cols, files[p.file].name, out);
  // Column -1 is the walk for the marks; it comes first, so the curves are painted over them. Each
  // Drawing lives for one file and one column, and its destructor closes the path before the next
  // begins.
  for (int col = -1; col < static_cast<int>(cols.names().size()); ++col)
    for (size_t f = 0; f < files.size(); ++f) {
      Drawing d(static_cast<int>(f), col, cols, panels, index, out);
      files[f].walk(d, false);
    }
  out.put("</svg>\n");
}
