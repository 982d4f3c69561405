#include "display/graph_screen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/datafile_state.h"
#include "core/field_computer.h"
#include "core/logger_settings.h"
#include "core/logging_run.h"
#include "core/model.h"
#include "core/plot_state.h"
#include "core/survey_setup.h"
#include "display/graph_bar.h"
#include "display/graph_geometry.h"
#include "display/plot_scale.h"
#include "gps/gps_cells.h"
#include "platform/machine/console.h"
#include "platform/machine/graphics.h"

namespace {

void put(int col, int row, const char* text) {
  pc::gotoxy(col, row);
  pc::cprintf("%s", text);
}

void put(int row, const StatusText& t) {
  if (t.text) put(t.col, row, t.text);
}

// Where the first row shows the logging mode: its caption (none on a
// narrow screen) and its name.
struct ModeCaption {
  StatusText caption;
  int nameCol;
};
constexpr ComputerTable<ModeCaption> kModeCaption({
    {ComputerId::Allegro, {{18, "Mode:"}, 23}},
    {ComputerId::Pro4000, {{}, 15}},
});

void drawGrid() {
  const GraphGeometry& g = graphGeometry();
  const int last = g.lastxpixel - 2;
  for (int i = 1; i <= plot.iyp[0]; ++i) {
    const int step = i == 1 && zeroLineSolid() ? 1 : 2;
    for (int x = 1; x <= last; x += step) pc::putpixel(x, plot.iyp[i], kPlotColour);
  }
}

// A scale end as its label shows it in the four cells at the right edge:
// the end itself, thousands with a "K" for large ends, and for an end that
// neither shows (a million or more, minus a hundred thousand or less) its
// leading digit and power of ten ("3e38", "-2e5"), truncated as the others
// are. A label of three characters moves a cell right and one of five
// ("-1e10") a cell left, so that each ends at the edge.
void label(float v, int y) {
  const GraphGeometry& g = graphGeometry();
  const double d = v;
  char text[48];
  if (d >= 1e6 || d <= -1e5) {
    // Seven digits, all a float holds: 1e12 (999999995904) shows as 1e12.
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.6e", std::fabs(d));
    const char* e = std::strchr(digits, 'e');
    std::snprintf(text, sizeof text, "%s%ce%d", d < 0 ? "-" : "", digits[0],
                  e ? std::atoi(e + 1) : 0);
  } else if (d >= 10000 || d <= -1000) {
    std::snprintf(text, sizeof text, "%2.0fK", std::trunc(d / 1000));
  } else {
    std::snprintf(text, sizeof text, "%4d", static_cast<int>(v));
  }
  int x = g.labelX;
  const size_t len = std::strlen(text);
  if (len == 3) x = g.lastxpixel - 23;
  if (len == 5) x = g.lastxpixel - 39;
  pc::moveto(x, y);
  pc::outtext(text);
}

const char* modeCaption(int mode) {
  return mode == 0 ? "Auto  " : mode == 1 ? "Wheel " : "Manual";
}

void captions() {
  put(1, 1, "File:");
  char name[sizeof dat.datafile] = {};
  const size_t len = std::strlen(dat.datafile);
  if (len > 4) std::memcpy(name, dat.datafile, len - 4);  // without the dot and extension
  put(6, 1, name);
  const ModeCaption& mode = kModeCaption[thisComputer().id];
  put(1, mode.caption);
  put(mode.nameCol, 1, modeCaption(survey.instrumentModeSav));
  pc::gotoxy(1, 2);
  pc::cprintf("%s%s", "Ln:", survey.surLine);
  graphStationCaption();
}

void statusRow() {
  const MeterModel& m = thisModel();
  const int row = graphGeometry().lastrow - 1;
  const StatusRowLayout& status = thisComputer().status;
  if (m.showsGain) put(1, row, "G");
  // The marker flag is shown for every meter with a status character: its
  // caption, where the screen has one, goes with it.
  if (m.hasStatus) put(row, status.markerCaption);
  if (cfg.stategps == 0) {
    put(row, status.gpsDisabled);
  } else {
    pc::gotoxy(status.gpsCountCol, row);
    pc::cprintf(status.gpsCountFormat, 220, dat.recordgps);
    put(row, status.noPdop);
    put(row, status.noSats);
  }
  if (cfg.stategps != 0) useGpsCells(graphicGpsCells());
}

}  // namespace

bool graphicLoggingScreen(LoggingState state) {
  return cfg.displayType != 0 && state != kMonitoring && pc::graphicsActive();
}

bool startGraphScreen(const char* dir) {
  pc::registerbgidriver(pc::CGA_driver);
  int driver = pc::CGA, mode = thisComputer().graphicsMode;
  pc::initgraph(&driver, &mode, dir);
  return driver == pc::CGA && pc::graphicsActive();
}

void graphStationCaption() {
  pc::gotoxy(13, 2);
  if (run.numofread > 1)
    pc::cprintf("%s%1d%s%9.2f", "S", run.ireading, ":", survey.currStation);
  else
    pc::cprintf("%s%9.2f", "St:", survey.currStation);
}

void graphScreen(LoggingState state) {
  const GraphGeometry& g = graphGeometry();
  setupScale();
  pc::textattr(7);
  pc::setcolor(kPlotColour);
  pc::line(0, g.topDisplay, g.lastxpixel, g.topDisplay);
  pc::line(0, g.botDisplay, g.lastxpixel, g.botDisplay);
  drawGrid();
  pc::settextstyle(pc::DEFAULT_FONT, pc::HORIZ_DIR, 1);
  label(cfg.rmax, g.topDisplay + 2);
  label(cfg.rmin, g.bottomLabelY);
  captions();
  statusRow();
  graphCommandBar(state);
}
