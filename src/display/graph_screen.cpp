#include "display/graph_screen.h"

#include <cmath>
#include <cstdio>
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

// A scale end as its label shows it: thousands with a "K" for large ends.
void label(float v, int y) {
  const GraphGeometry& g = graphGeometry();
  char text[24];
  int x = g.labelX;
  if (v >= 10000 || v <= -1000) {
    // In double: an end read from the file may be beyond an int's thousands.
    std::snprintf(text, sizeof text, "%2.0fK", std::trunc(static_cast<double>(v) / 1000));
    if (std::strlen(text) == 3) x = g.lastxpixel - 23;
  } else {
    std::snprintf(text, sizeof text, "%4d", static_cast<int>(v));
  }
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

bool graphicLoggingScreen(int logg) {
  return cfg.displayType != 0 && logg != kMonitoring && pc::graphicsActive();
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

void graphScreen(int logg) {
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
  graphCommandBar(logg);
}
