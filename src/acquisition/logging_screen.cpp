/*
 * Draws the text version of the logging screen and turns keys into logging commands. Functions
 * that have a graphic counterpart ask graphicScreenShown first and hand over to the graph code
 * when it says so; loggingScreen itself makes no such test, so its caller must. loggingScreen
 * paints labels, survey values, GPS line and title, then ends with drawCommandBar, whose rows
 * depend on the state. commandOfKey only names a command and leaves the work to its caller, apart
 * from the exit question, which it asks on the spot. The shared state is cfg, survey, dat and run.
 */
#include "acquisition/logging_screen.h"

#include "core/datafile_state.h"
#include "core/logger_settings.h"
#include "core/logging_run.h"
#include "core/model.h"
#include "core/survey_setup.h"
#include "display/graph_bar.h"
#include "display/graph_screen.h"
#include "gps/gps_cells.h"
#include "platform/machine/clock.h"
#include "platform/machine/console.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/serial.h"
#include "screen/crt.h"
#include "screen/gen.h"

namespace {
const char* const kLabelsCondInph[4] = {"Cond:", "Inph:", "     ", "Dip.:"};
const char* const kLabelsVx95[4] = {"Quad:", "Inph:", "     ", "     "};
const char* const kLabelsFlo42[4] = {"Th  :", "Inph:", "     ", "     "};
const char* const kLabelsGain[2] = {"Gain:", "Dip.:"};

// The labels of the value rows, by model.
struct ValueLabels {
  const char* const* rows;
  // Must not exceed the length of the array behind rows: VX57D takes 1 label from the table of
  // which VX46 uses both.
  int count;
  int firstRow;
};
constexpr ModelTable<ValueLabels> kValueLabels({
    {ModelId::VX42MK2, {kLabelsCondInph, 4, 7}},
    {ModelId::VX42SH, {kLabelsCondInph, 4, 7}},
    {ModelId::VX57B, {kLabelsCondInph, 4, 7}},
    {ModelId::VX57D, {kLabelsGain, 1, 9}},  // its rows name themselves
    {ModelId::VX57, {kLabelsCondInph, 4, 7}},
    {ModelId::VX57JD, {kLabelsCondInph, 4, 7}},
    {ModelId::VX46, {kLabelsGain, 2, 9}},
    {ModelId::VX95, {kLabelsVx95, 4, 7}},
    {ModelId::FLO42, {kLabelsFlo42, 4, 7}},
});

void drawLabels() {
  const ValueLabels& l = kValueLabels[thisModel().id];
  genmenu(l.rows, l.count, l.firstRow, 4, -1, 1, 1);
}

void drawStandByLegends() {
  const char* row14[6] = {kEnterGlyph, "Start ", "F1", "NLine ", "F2", "NStn"};
  const char* row15[6] = {"F3", "Cmnt  ", "F5", "Exit  ", "DEL", "Rdg"};
  genlabel(row14, 6, 14);
  genlabel(row15, 6, 15);
}

int confirmExit(LoggingState state) {
  // The graphic screen asks in its own dialog, and both answers are mapped to the same two
  // commands as below.
  if (graphicScreenShown(state)) return graphConfirmExit() ? kCmdExit : kCmdStayStandBy;
  frameBox(12, 15);
  writeitem("    Exit Logging    ", 13, 3, kReverseVideo);
  writeitem("    (Y)es  (N)o     ", 14, 3, kReverseVideo);
  bool extended = false;
  int k = readAnswer(&extended);
  // An extended key counts as no, even if its code equals that of a letter; so does every plain
  // key but Y and y.
  return !extended && (k == 'Y' || k == 'y') ? kCmdExit : kCmdStayStandBy;
}
}  // namespace

const char* modeName(int mode) {
  static const char* const kNames[3] = {"Auto", "Wheel", "Manual"};
  // The range test keeps a stored mode such as 3 from indexing past the three names; it shows as
  // "?".
  return mode >= 0 && mode <= 2 ? kNames[mode] : "?";
}

bool graphicScreenShown(LoggingState state) {
  return graphicLoggingScreen(state);
}

void drawPauseText() {
  // There is no state parameter because the prompt belongs to recording, so the screen test is
  // made for kRecording.
  if (graphicScreenShown(kRecording)) {
    graphPauseText();
    return;
  }
  // Values 1 and 2 must name the same keys that commandOfKey tests for these settings.
  switch (cfg.pauseKey) {
    case 1:
      writeitem("<Alt><F1> to pause", 15, 4, kReverseVideo);
      break;
    case 2:
      writeitem("<Ctrl><F5> to pause", 15, 3, kReverseVideo);
      break;
    default:
      writeitem("<ANY KEY> to pause", 15, 4, kReverseVideo);
      break;
  }
}

void drawSampleCounter(int sample) {
  if (graphicScreenShown(kRecording)) {
    graphSampleCounter(sample, survey.sampperread);
    return;
  }
  // The text starts at column 4 and serves as a template: its two gaps take the numbers at columns
  // 12 and 18, on either side of "of" at 15 and 16.
  writeitem(" Sample    of     ", 15, 4, 7);
  frameGotoxy(12, 15);
  pc::cprintf("%2d", sample);
  frameGotoxy(18, 15);
  pc::cprintf("%2d", survey.sampperread);
}

void drawStandByBar() {
  writeitem("    STAND BY    ", 13, 5, 7);
  drawStandByLegends();
}

void drawGpsStatusLine(LoggingState state) {
  (void)state;
  // "GPS" and its mark fill columns 4 to 7 and "PN/A" starts at 15, so the record number that
  // loggingScreen prints just before from column 8 ("#" and five places, up to 13) survives.
  if (cfg.stategps == 1) {
    frameGotoxy(4, 11);
    pc::cprintf("%s%c", "GPS", 220);
    writeitem("PN/A", 11, 15, 7);
    writeitem("S0", 11, 21, 7);
    useGpsCells(textGpsCells());
  } else {
    writeitem("     GPS disabled     ", 11, 2, 7);
  }
}

void drawCommandBar(LoggingState state) {
  if (graphicScreenShown(state)) {
    graphCommandBar(state);
    return;
  }
  if (state == kStandBy) {
    blankRows(14, 15, 2, 22);
    drawStandByBar();
  } else if (state == kMonitoring) {
    const char* legend[2] = {"F2", "Exit"};
    genlabel(legend, 2, 15);
  } else {
    blankRows(12, 15, 2, 22);
    // Mode 2 is Manual in modeName, hence the prompt for the trigger.
    if (survey.instrumentModeSav == 2)
      writeitem("Press Trigger to Log", 14, 3, 7);
    else
      writeitem("    LOGGING    ", 14, 5, 7);
    drawPauseText();
  }
}

void loggingScreen(LoggingState state) {
  drawLabels();
  if (state != kMonitoring) {
    // Each cputs below continues from the cursor position that writeitem leaves, so a value must
    // be printed right after its label.
    writeitem("File: ", 3, noDataFile() ? 7 : 5, 7);
    pc::cputs(dat.datafile);
    writeitem("Mode: ", 4, 5, 7);
    pc::cputs(modeName(survey.instrumentModeSav));
    writeitem("Line: ", 5, 4, 7);
    pc::cputs(survey.surLine);
    frameGotoxy(4, 6);
    // Both forms are five characters wide for a one-digit ireading, so the station fills columns 9
    // to 17 either way and stays clear of the unit at column 19.
    if (run.numofread == 1)
      pc::cputs("Stn :");
    else
      pc::cprintf("St %1d:", run.ireading);
    pc::cprintf("%9.2f", survey.currStation);
    writeitem(cfg.unitType == 0 ? " m" : "ft", 6, 19, 7);
    if (cfg.stategps == 1) {
      frameGotoxy(8, 11);
      pc::cprintf("%c%-5d", '#', dat.recordgps);
    }
  }
  drawGpsStatusLine(state);
  const char* title[1] = {state == kMonitoring ? " Monitoring" : " Log Data Menu "};
  gentitle(title, 1, 1);
  if (thisModel().hasStatus) writeitem("Mkr:", 12, 18, 7);
  drawCommandBar(state);
}

int commandOfKey(int key, int scan, LoggingState state) {
  // This runs for every key, even one that stands for nothing, so meter bytes not yet read are
  // lost with each call.
  pc::FlushReceiveBuffer(cfg.portType);
  if (state == kRecording) {
    // Setting 0 lets any key pause; 1 and 2 accept a single extended key and ignore the rest.
    // Returning here also leaves run.commentFullMs untouched while recording.
    bool pause = cfg.pauseKey == 0 || (cfg.pauseKey == 1 && scan == pc::key::AltF1) ||
                 (cfg.pauseKey == 2 && scan == pc::key::CtrlF5);
    return pause ? kCmdPause : kCmdNone;
  }
  // The first key after a comment that ended itself: an Enter that follows
  // it closely ends the comment, as its dialog said, and starts nothing.
  const long fullMs = run.commentFullMs;
  // Cleared by whichever key comes first, so at most one Enter is swallowed and a later one
  // resumes as usual.
  run.commentFullMs = -1;
  const long sinceFull = pc::clock() - fullMs;
  // A negative fullMs means no comment is pending, and a negative difference, from a clock that
  // went back, does not count as close. An Enter exactly kCommentEnterMs after the comment is
  // still swallowed; one millisecond later it resumes the run.
  if (key == pc::key::Enter && fullMs >= 0 && sinceFull >= 0 && sinceFull <= kCommentEnterMs)
    return kCmdNone;
  int result = kCmdNone;
  if (key == pc::key::Enter && state == kStandBy)
    result = kCmdResume;
  else if (key == 'B' || key == 'b')
    result = kCmdBattery;
  else if (key == 'M' || key == 'm' || key == 'V' || key == 'v')
    result = kCmdMemory;
  // A plain key arrives with scan 0, reaches the default and keeps the result chosen above.
  switch (scan) {
    case pc::key::F1:
      if (state != kMonitoring) result = kCmdNewLine;
      break;
    case pc::key::F2:
      if (state == kStandBy)
        result = kCmdNewStation;
      else if (state == kMonitoring)
        result = kCmdExit;
      break;
    case pc::key::F3:
      if (state == kStandBy) result = kCmdComment;
      break;
    case pc::key::F4:
      if (graphicScreenShown(state)) result = kCmdNewScale;
      break;
    case pc::key::F5:
      // confirmExit leaves its text box on rows 12 to 15. A refusal returns kCmdStayStandBy rather
      // than kCmdNone, so the caller can tell it from a key without meaning.
      if (state == kStandBy) result = confirmExit(state);
      break;
    case pc::key::Del:
      if (state == kStandBy) result = kCmdDelete;
      break;
    default:
      break;
  }
  return result;
}
