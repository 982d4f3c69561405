// Logging runs on the graphic screen, driven like an operator drives them,
// and what a test needs to read the plot back: where the band and the pen
// column are on this build, the row a value is drawn at, the lit pixels of
// a column.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "core/decoded_reading.h"
#include "scenario/logging_rig.h"

// The plot geometry of this build, as the screen lays it out.
struct PlotFrame {
  int top, bottom, pen, lastx, lastrow;
};
PlotFrame plotFrame();

// The row a value is drawn at with the current cfg.rmin .. cfg.rmax.
int rowOfValue(float v);

// A status character of a conductivity (or the model's first quantity)
// reading on the widest range, vertical dipole, no marker: readings whose
// first field moves in large steps of value.
int wideStatus();

// The values the plot takes from a string the meter sends (CR LF included):
// the channel slots the run draws (run.curve) that the string fills.
struct PlottedValue {
  int slot;
  float value;
};
std::vector<PlottedValue> plottedValues(const std::string& sent);

// The plotted slot that follows the first field of a wideStatus() string
// (-1 when none does).
int varyingSlot();
// The string of wideStatus() whose value in varyingSlot() is closest to v
// (the second field held at field2).
std::string stringForValue(float v, int field2 = 0);

// The upper end of a range that holds this model's values well (0 up to it):
// 100; 5 for the thickness meter, whose values stay below 10 m; 1000 for the
// JD meter, which reads in steps of 10.
float rangeTop();

// Survey setup 0 on disk with this logging mode (0 Auto, 1 Wheel, 2 Manual).
void saveMode(int mode);

struct GraphicRig : LoggingRig {
  // The display set to Graphic with the range rmin .. rmax, in the settings file.
  explicit GraphicRig(float rmin = 0, float rmax = 100);
  // The meter sends `current` every 100 ms; tick() turns the wheel once and
  // waits for the reading.
  std::string current;
  std::string dataName;  // the data file toStandBy() made
  void meterSendsCurrent();
  void tick();
  // From the main menu to Stand-by on the graphic screen, in a new data file.
  std::string toStandBy();
  void logData();  // from the Acquire Data menu
  void startRecording();
  void pause();
  void exitStandBy();
  bool standBy() const;  // the state caption of row 1
  bool recording() const;
  // Rows of the band (top + 1 .. bottom - 1) lit in column x, grid rows left out.
  std::set<int> curveRows(int x) const;
  std::set<int> gridRows() const;  // read right of the pen column, where no curve goes
};
