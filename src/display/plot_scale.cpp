#include "display/plot_scale.h"

#include <cmath>
#include <cstdlib>

#include "core/logger_settings.h"
#include "core/plot_state.h"
#include "display/graph_geometry.h"
#include "settings/logger_limits.h"

namespace {

constexpr int kMaxGridLines = 7;
constexpr double kFarRow = 30000;  // beyond any screen, well inside an int

// The row of a value as a real number, before truncation.
double exactRow(double v) {
  const GraphGeometry& g = graphGeometry();
  return g.topDisplay + (static_cast<double>(cfg.rmax) - v) * static_cast<double>(plot.scale);
}

int rowOf(double v) {
  double y = exactRow(v);
  if (!(y > -kFarRow)) return static_cast<int>(-kFarRow);  // NaN included
  if (y > kFarRow) return static_cast<int>(kFarRow);
  return static_cast<int>(y);
}

// How many times the part above the zero line is taller than the part
// below; 0 or less when the zero line does not split the band.
int zeroRatio(int z) {
  const GraphGeometry& g = graphGeometry();
  if (z <= g.topDisplay || z >= g.botDisplay) return 0;
  return static_cast<int>(static_cast<double>(g.topDisplay - z) / (z - g.botDisplay));
}

bool zeroInside() {
  return cfg.rmin < 0 && cfg.rmax > 0;
}

void append(int row) {
  plot.iyp[++plot.iyp[0]] = static_cast<int16_t>(row);
}

// Lines at the multiples of p above and below the zero line.
void zeroGrid(int z, int ratio) {
  const GraphGeometry& g = graphGeometry();
  plot.iyp[0] = 0;
  append(z);
  // Whole units, in double: a range read from the file may reach far
  // beyond a long.
  const double t = std::trunc(std::fabs(static_cast<double>(cfg.rmax)));
  const double p = ratio <= 4 ? std::trunc(t / (ratio + 1)) : t / 5.0;
  // An interval of 0 (a range of a few units) would only repeat the zero line.
  if (p <= 0) return;
  for (int k = 1; plot.iyp[0] < kMaxGridLines; ++k) {
    int row = rowOf(k * p);
    if (row <= g.topDisplay) break;
    append(row);
  }
  for (int k = 1; plot.iyp[0] < kMaxGridLines; ++k) {
    int row = rowOf(-k * p);
    if (row >= g.botDisplay) break;
    append(row);
  }
}

// Four lines at 20, 40, 60 and 80 per cent of the plot height.
void fixedGrid() {
  const GraphGeometry& g = graphGeometry();
  plot.iyp[0] = 4;
  for (int k = 1; k <= 4; ++k)
    plot.iyp[k] = static_cast<int16_t>(g.botDisplay - g.vpixels * (0.2 * k));
}

}  // namespace

void soundScale() {
  mendScale(cfg.rmin, cfg.rmax);
}

void setupScale() {
  soundScale();
  const GraphGeometry& g = graphGeometry();
  plot.scale = static_cast<float>(g.vpixels / (cfg.rmax - cfg.rmin));
  for (int16_t& v : plot.iyp) v = 0;
  if (zeroInside()) {
    const int z = rowOf(0.0);
    const int ratio = zeroRatio(z);
    if (ratio > 0) {
      zeroGrid(z, ratio);
      return;
    }
  }
  fixedGrid();
}

bool zeroLineSolid() {
  return zeroInside() && zeroRatio(rowOf(0.0)) > 0;
}

int valueRow(float v) {
  return rowOf(static_cast<double>(v));
}

bool insideBand(int y) {
  const GraphGeometry& g = graphGeometry();
  return y > g.topDisplay && y < g.botDisplay;
}
