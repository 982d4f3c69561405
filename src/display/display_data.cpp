#include "display/display_data.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/logging_run.h"
#include "core/model.h"
#include "core/plot_state.h"
#include "core/survey_setup.h"
#include "display/curve_plot.h"
#include "display/fixed_text.h"
#include "display/graph_screen.h"
#include "display/graph_values.h"
#include "platform/machine/console.h"
#include "screen/gen.h"

namespace {
// A value row of the text logging screen: row 7 shows the first channel
// value, row 8 the second; a row without a label is blanked.
struct Line {
  const char* label;
  int width, decimals;  // the value as printf's %width.decimalsf shows it
  const char* unit;
  int blanks;
};
constexpr Line blanks(int n) {
  return {nullptr, 0, 0, nullptr, n};
}
constexpr Line value(const char* label, const char* unit) {
  return {label, 9, 2, unit, 0};
}

// Which pair of rows a reading shows: always the first, or the first for a
// conductivity reading (by the survey's component, or by the reading's own).
enum class Pick { Always, ByComponent, ByReading };
struct ValueRows {
  Pick pick;
  Line cond[2];
  Line other[2];
};

constexpr ModelTable<ValueRows> kRows({
    {ModelId::VX42MK2,
     {Pick::ByComponent,
      {value("Cond:", " mS/m"), value("Inph:", " ppt")},
      {blanks(19), value("Inph:", " ppt")}}},
    {ModelId::VX42SH,
     {Pick::ByComponent,
      {value("Cond:", " mS/m"), value("Inph:", " ppt")},
      {blanks(19), value("Inph:", " ppt")}}},
    {ModelId::VX57B, {Pick::Always, {value("Cond:", " mS/m"), value("Inph:", " ppt")}, {}}},
    {ModelId::VX57D,
     {Pick::ByReading,
      {value("C/V :", " mS/m"), value("C/H :", " mS/m")},
      {value("I/V :", " ppt "), value("I/H :", " ppt ")}}},
    {ModelId::VX57,
     {Pick::ByReading,
      {value("Cond:", " mS/m"), blanks(18)},
      {blanks(19), value("Inph:", " ppt")}}},
    {ModelId::VX57JD,
     {Pick::ByReading,
      {value("Cond:", " mS/m"), blanks(18)},
      {blanks(19), value("Inph:", " ppt")}}},
    {ModelId::VX46, {Pick::Always, {value("Cond:", " mS/m"), {"Separation: ", 2, 0, " m", 0}}, {}}},
    {ModelId::VX95, {Pick::Always, {{"Quad:", 9, 1, " mV  ", 0}, {"Inph:", 9, 1, " mV ", 0}}, {}}},
    {ModelId::FLO42, {Pick::Always, {value("Th  :", " m"), value("Inph:", " ppt")}, {}}},
});

// v as printf's %width.decimalsf shows it, without the cost of printf (a
// reading is shown ten times a second and more).
void putFixed(float v, int width, int decimals) {
  const std::string text = fixedText(v, decimals);
  for (int n = static_cast<int>(text.size()); n < width; ++n) pc::putch(' ');
  pc::cputs(text.c_str());
}

// n as printf's %widthd shows it.
void putInt(long n, int width) {
  char digits[24];
  int k = 0;
  unsigned long u = n < 0 ? 0ul - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  do {
    digits[k++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (n < 0) digits[k++] = '-';
  for (int i = k; i < width; ++i) pc::putch(' ');
  while (k > 0) pc::putch(digits[--k]);
}

void show(int row, const Line& line, float v) {
  frameGotoxy(4, row);
  if (line.label) {
    pc::cputs(line.label);
    putFixed(v, line.width, line.decimals);
    pc::cputs(line.unit);
  } else {
    for (int i = 0; i < line.blanks; ++i) pc::putch(' ');
  }
}

// The reading's values on rows 7 and 8 of the text logging screen.
void showValues(const DecodedReading& reading) {
  const ValueRows& r = kRows[thisModel().id];
  const bool cond = r.pick == Pick::Always ||
                    (r.pick == Pick::ByComponent ? survey.component == 0 : reading.compcurr == 2);
  const Line* lines = cond ? r.cond : r.other;
  show(7, lines[0], reading.cht);
  show(8, lines[1], reading.chb);
}

// The station of a recorded reading, on the screen that shows it.
void showStation(bool graphic) {
  if (run.numofread > 1) {
    if (graphic)
      pc::gotoxy(14, 2);
    else
      frameGotoxy(7, 6);
    putInt(run.ireading, 1);
  }
  if (graphic)
    pc::gotoxy(16, 2);
  else
    frameGotoxy(9, 6);
  putFixed(survey.currStation, 9, 2);
}

void showTextValues(const DecodedReading& reading) {
  const MeterModel& m = thisModel();
  if (m.showsGain) {
    frameGotoxy(9, 9);
    putInt(reading.gain, 4);
  }
  if (m.showsDipole) {
    frameGotoxy(10, 10);
    pc::cputs(reading.dip == 'V' ? "Vertical  " : "Horizontal");
  }
  showValues(reading);
  if (m.hasStatus) {
    frameGotoxy(18, 12);
    pc::cputs("Mkr:");
    frameGotoxy(22, 12);
    pc::putch(survey.instrumentMode == 2 ? 'N' : reading.mkr == 'M' ? 'Y' : 'N');
  }
}
}  // namespace

void displayData(LoggingState state, const DecodedReading& reading) {
  const bool graphic = graphicLoggingScreen(state);
  const bool recorded = state == kRecording && run.recordState == 1;
  if (recorded) showStation(graphic);  // as the count stands after the reading
  if (!graphic) {
    showTextValues(reading);
    return;
  }
  // A curve restarts after a station set by hand and on a fresh screen.
  if (run.startStationTag == 0 || run.globalVisible == 0)
    for (int i = 0; i < 4; ++i) plot.ivisible[i] = 0;
  allocatePlotBuffer();
  showGraphValues(reading);
  if (recorded) plotReading(reading);
}
