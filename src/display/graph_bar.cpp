/*
 * Writes the last text row, the run state in row 1 and the cells around them as the logging run
 * changes state. Texts and columns come from one table per field computer, and the rows are
 * counted up from graphGeometry().lastrow. A prompt such as the exit question replaces the last
 * row and leaves it so; graphLastRow brings back the keys or the pause text for the state.
 */
#include "display/graph_bar.h"

#include "core/field_computer.h"
#include "core/logger_settings.h"
#include "core/logging_run.h"
#include "core/survey_setup.h"
#include "display/graph_geometry.h"
#include "platform/machine/console.h"
#include "screen/gen.h"

namespace {

// The texts that differ by field computer.
struct BarTexts {
  // Column of standBy and logging, which have equal length on each computer, so that one fully
  // overwrites the other.
  int stateCol;
  const char* standBy;
  const char* logging;
  int delCol;               // "<Del>Rdg" on the status row, without GPS
  StatusText standByNoGps;  // the status row's text in Stand-by, without GPS
  const char* keys;
  const char* pauseManual[3];
  const char* pauseOther[3];
  const char* sample;
  int sampleCol, samplesCol;
  const char* pleaseWait;
  const char* noConnection;
  const char* exitQuestion;
  // At most 7, the last index of the buffer in graphClearValues.
  int valueBlanks;
  int valueCols[4];
};

const BarTexts kAllegro{
    33,
    "Stand By",
    " Logging",
    33,
    {18, "GPS disabled   <Del>Rdg"},
    "GO F1Line F2Stn F3Cmnt F4NScale F5Exit",
    {" Trigger to log   <Any Key> to Pause    ", " Trigger to log   <Alt><F1> to Pause    ",
     " Trigger to log   <Ctrl><F5> to Pause   "},
    {"           <Any Key> to Pause           ", "           <Alt><F1> to Pause           ",
     "           <Ctrl><F5> to Pause          "},
    "           Sample    of                 ",
    19,
    26,
    "             Please wait...             ",
    "    NO CONNECTION    Press any key...   ",
    "        Exit Logging  (Y)es/(N)o        ",
    7,
    {3, 13, 23, 33},
};

const BarTexts kPro4000{
    22,
    "STB",
    "LOG",
    17,
    {17, "<Del>Rdg"},
    "GO F1L F2S F3C F4N F5X",
    {"Trig-Log <Any Key>-Pause", "Trig-Log <Alt><F1>-Pause", "Trig-Log <Ctl><F5>-Pause"},
    {"   <Any Key> to Pause   ", "   <Alt><F1> to Pause   ", "   <Ctrl><F5> to Pause  "},
    "     Sample    of       ",
    13,
    20,
    "     Please wait...     ",
    "NO CONNECTION any key...",
    "Exit Logging  (Y)es/(N)o",
    5,
    {1, 7, 13, 19},
};

constexpr ComputerTable<const BarTexts*> kTexts({
    {ComputerId::Allegro, &kAllegro},
    {ComputerId::Pro4000, &kPro4000},
});

const BarTexts& texts() {
  return *kTexts[thisComputer().id];
}

// Leaves attribute 7 and the cursor just after the text; standByKeys prints on from there.
void put(int col, int row, const char* text) {
  pc::gotoxy(col, row);
  pc::textattr(7);
  pc::cprintf("%s", text);
}

void putLastRow(const char* text) {
  put(1, graphGeometry().lastrow, text);
}

void standByKeys() {
  putLastRow(kEnterGlyph);
  pc::cprintf("%s", texts().keys);
}

}  // namespace

// A pauseKey outside 0..2 falls back to the first text, which also keeps the index inside the
// arrays.
void graphPauseText() {
  const int key = cfg.pauseKey >= 0 && cfg.pauseKey <= 2 ? cfg.pauseKey : 0;
  const BarTexts& t = texts();
  putLastRow(survey.instrumentModeSav == 2 ? t.pauseManual[key] : t.pauseOther[key]);
}

void graphLastRow(LoggingState state) {
  if (state == kRecording)
    graphPauseText();
  else
    standByKeys();
}

void graphCommandBar(LoggingState state) {
  const BarTexts& t = texts();
  const int statusRow = graphGeometry().lastrow - 1;
  if (state == kRecording) {
    put(t.stateCol, 1, t.logging);
    // Eight blanks cover "<Del>Rdg" alone: on the Allegro the text starts at 18 and "<Del>" 15
    // cells on, at delCol 33, so "GPS disabled" stays.
    if (cfg.stategps == 0) put(t.delCol, statusRow, "        ");
  } else {
    put(t.stateCol, 1, t.standBy);
    if (cfg.stategps == 0) {
      put(t.standByNoGps.col, statusRow, t.standByNoGps.text);
    }
  }
  graphLastRow(state);
}

// The template goes first, then the numbers into its gaps: on the Allegro "of" stands at 22, the
// sample at 19-20 and the count at 26-27. A number above 99 would run past its two cells.
void graphSampleCounter(int sample, int samples) {
  const BarTexts& t = texts();
  putLastRow(t.sample);
  pc::gotoxy(t.sampleCol, graphGeometry().lastrow);
  pc::cprintf("%2d", sample);
  pc::gotoxy(t.samplesCol, graphGeometry().lastrow);
  pc::cprintf("%2d", samples);
}

void graphPleaseWait() {
  putLastRow(texts().pleaseWait);
}

void graphNoConnection() {
  pc::putch(7);
  putLastRow(texts().noConnection);
  readAnswer();
}

// An extended key is refused even if its code equals 'Y' or 'y'; any other key means no.
bool graphConfirmExit() {
  putLastRow(texts().exitQuestion);
  bool extended = false;
  int k = readAnswer(&extended);
  return !extended && (k == 'Y' || k == 'y');
}

void graphClearValues() {
  const BarTexts& t = texts();
  char blanks[8] = "       ";
  blanks[t.valueBlanks] = 0;
  for (int col : t.valueCols) put(col, graphGeometry().lastrow - 2, blanks);
}
