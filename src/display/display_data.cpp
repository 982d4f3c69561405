#include "display/display_data.h"

#include "core/logging_run.h"
#include "core/model.h"
#include "core/survey_setup.h"
#include "platform/console.h"
#include "screen/gen.h"

namespace {
// A value row of the text logging screen: row 7 shows the first channel
// value, row 8 the second; a row without a label is blanked.
struct Line {
  const char* label;
  const char* format;
  const char* unit;
  int blanks;
};
constexpr Line blanks(int n) {
  return {nullptr, nullptr, nullptr, n};
}
constexpr Line value(const char* label, const char* unit) {
  return {label, "%s%9.2f%s", unit, 0};
}

// Which pair of rows a reading shows: always the first, or the first for a
// conductivity reading (by the survey's component, or by the reading's own).
enum class Pick { Always, ByComponent, ByReading };
struct ValueRows {
  Pick pick;
  Line cond[2];
  Line other[2];
};

const ValueRows kRows[kModelCount] = {
    {Pick::ByComponent,
     {value("Cond:", " mS/m"), value("Inph:", " ppt")},
     {blanks(19), value("Inph:", " ppt")}},  // VX42
    {Pick::ByComponent,
     {value("Cond:", " mS/m"), value("Inph:", " ppt")},
     {blanks(19), value("Inph:", " ppt")}},                                 // VX42 SH
    {Pick::Always, {value("Cond:", " mS/m"), value("Inph:", " ppt")}, {}},  // VX57B
    {Pick::ByReading,
     {value("C/V :", " mS/m"), value("C/H :", " mS/m")},
     {value("I/V :", " ppt "), value("I/H :", " ppt ")}},  // VX57D
    {Pick::ByReading,
     {value("Cond:", " mS/m"), blanks(18)},
     {blanks(19), value("Inph:", " ppt")}},  // VX57
    {Pick::ByReading,
     {value("Cond:", " mS/m"), blanks(18)},
     {blanks(19), value("Inph:", " ppt")}},  // VX57 JD
    {Pick::Always, {value("Cond:", " mS/m"), {"Separation: ", "%s%2.0f%s", " m", 0}}, {}},  // VX46
    {Pick::Always,
     {{"Quad:", "%s%9.1f%s", " mV  ", 0}, {"Inph:", "%s%9.1f%s", " mV ", 0}},
     {}},                                                                // VX95
    {Pick::Always, {value("Th  :", " m"), value("Inph:", " ppt")}, {}},  // FLO42
};

void show(int row, const Line& line, float v) {
  frameGotoxy(4, row);
  if (line.label)
    pc::cprintf(line.format, line.label, v, line.unit);
  else
    pc::cprintf("%*s", line.blanks, "");
}

// The reading's values on rows 7 and 8 of the text logging screen.
void showValues(float cht, float chb, int16_t compcurr) {
  const ValueRows& r = kRows[modelIndex(thisModel())];
  const bool cond = r.pick == Pick::Always ||
                    (r.pick == Pick::ByComponent ? survey.component == 0 : compcurr == 2);
  const Line* lines = cond ? r.cond : r.other;
  show(7, lines[0], cht);
  show(8, lines[1], chb);
}
}  // namespace

void displayData(int logg, float cht, float chb, int16_t gain, char marker, char dip,
                 int16_t compcurr) {
  if (logg == kRecording && run.manual == 1) {
    if (run.ireading >= run.numofread) {
      if (run.startStationTag == 1) survey.currStation += survey.stationInc;
      run.ireading = 0;
    }
    run.startStationTag = 1;
    if (run.numofread > 1) {
      frameGotoxy(7, 6);
      pc::cprintf("%1d", run.ireading);
    }
    frameGotoxy(9, 6);
    pc::cprintf("%9.2f", survey.currStation);
  }

  const MeterModel& m = thisModel();
  if (m.showsGain) {
    frameGotoxy(9, 9);
    pc::cprintf("%4d", gain);
  }
  if (m.showsDipole) {
    frameGotoxy(10, 10);
    pc::cprintf("%s", dip == 'V' ? "Vertical  " : "Horizontal");
  }
  showValues(cht, chb, compcurr);
  if (m.hasStatus) {
    frameGotoxy(18, 12);
    pc::cputs("Mkr:");
    frameGotoxy(22, 12);
    pc::cprintf("%c", survey.instrumentMode == 2 ? 'N' : marker == 'M' ? 'Y' : 'N');
  }
}
