#include "acquisition/standby.h"

#include <cstdio>

#include "acquisition/logging_screen.h"
#include "acquisition/ports.h"
#include "core/datafile_state.h"
#include "core/logger_settings.h"
#include "core/logging_run.h"
#include "core/model.h"
#include "core/survey_setup.h"
#include "datafile/data_file.h"
#include "datafile/disk_space.h"
#include "display/curve_plot.h"
#include "display/display_options.h"
#include "display/graph_screen.h"
#include "display/stored_reading.h"
#include "platform/machine/bios.h"
#include "platform/machine/clock.h"
#include "platform/machine/console.h"
#include "platform/machine/files.h"
#include "platform/machine/graphics.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/serial.h"
#include "records/station_count.h"
#include "screen/comment_entry.h"
#include "screen/crt.h"
#include "screen/gen.h"
#include "screen/review.h"
#include "settings/setup_menus.h"

namespace {
void reverseRow(int row, const char* text) {
  writeitem(text, row, 3, kReverseVideo);
}

// The values of a stored reading, on rows 10 to 13 of the box: a row for
// each channel slot the reading fills (row 10 + slot), or for the VX46 its
// conductivity, dipole and coil separation.
void showReadingValues(const ReadingRecord& rec) {
  const MeterModel& m = thisModel();
  const DecodedReading r = decodeStored(rec);
  pc::textattr(kReverseVideo);
  if (m.separations) {
    frameGotoxy(3, 10);
    pc::cprintf("%s%8.2f mS/m", " Cond:", r.cht);
    frameGotoxy(3, 11);
    pc::cprintf("%s%s", " Dip.: ", r.dip == 'V' ? "Vertical  " : "Horizontal");
    frameGotoxy(3, 12);
    pc::cprintf("%s%2.0f m", " Sep.: ", r.chb);
  } else {
    for (int slot = 0; slot < 4; ++slot) {
      const Channel& ch = m.channels[slot];
      if (!ch.quantity || !r.ncivh[slot]) continue;
      frameGotoxy(3, 10 + slot);
      pc::cputs(ch.label);
      pc::cprintf(ch.format, r.civh[slot]);
    }
  }
  pc::textattr(7);
}

void showReadingBox(const ReadingRecord& rec) {
  frameBox(8, 15);
  writeitem(" Delete Reading ", 8, 5, 7);
  reverseRow(9, "                    ");
  frameGotoxy(3, 9);
  pc::textattr(kReverseVideo);
  if (run.numofread == 1)
    pc::cputs(" Station:");
  else
    pc::cprintf(" Stat. %c:", '0' + rec.place);
  pc::cprintf("%9.2f", survey.currStation);
  pc::textattr(7);
  for (int row = 10; row <= 13; ++row) reverseRow(row, "                    ");
  showReadingValues(rec);
  reverseRow(14, " (D)elete    (E)xit ");
}

void showCommentBox(const CommentRecord& rec) {
  frameBox(8, 15);
  writeitem(" Delete Reading ", 8, 5, 7);
  reverseRow(9, "                    ");
  reverseRow(10, "                    ");
  reverseRow(11, "      Comment:      ");
  reverseRow(12, "                    ");
  writeitem(rec.text, 12, 8, kReverseVideo);
  reverseRow(13, "                    ");
  reverseRow(14, " (D)elete    (E)xit ");
}

void showLineStartBox() {
  frameBox(8, 15);
  writeitem(" Delete Reading ", 8, 5, 7);
  reverseRow(9, "                    ");
  reverseRow(10, "  No More Readings  ");
  reverseRow(11, "      to Delete     ");
  reverseRow(12, "    press any key   ");
  reverseRow(13, "     to continue    ");
  reverseRow(14, "                    ");
}

}  // namespace

bool standByComment(LoggingState state) {
  if (graphicScreenShown(state)) {
    bool written = true;
    graphDisplayOptions(kOptionComment, &written);
    return written;
  }
  frameBox(11, 15);
  reverseRow(12, "    Enter comment   ");
  reverseRow(13, "    >           <   ");
  reverseRow(14, "   <ENTER> to end   ");
  frameGotoxy(8, 13);
  CrtShowCursor();
  // The field is frame row 13 from column 8; the cursor stands after the text.
  struct TextField {
    void typed(int place, int key) {
      frameGotoxy(7 + place, 13);
      pc::cprintf("%c", key);
    }
    void erased(int place) {
      writeitem(" ", 13, 7 + place, kReverseVideo);
      frameGotoxy(7 + place, 13);
    }
  } field;
  const bool ok = enterComment(field);
  CrtHideCursor();
  blankRows(11, 15, 2, 22);
  writeitem("Bt:", 12, 3, 7);
  writeitem("V", 12, 10, 7);
  if (thisModel().hasStatus) writeitem("Mkr:", 12, 18, 7);
  drawStandByBar();
  drawGpsStatusLine(state);
  flushReceiveBuffers();
  return ok;
}

// A cancelled menu leaves the line (or station) going on: nothing is
// written and the station bookkeeping stays, so the file and the screen go
// on agreeing on the station of the next reading.
bool standByNewLine(LoggingState state) {
  // The graphic logging screen closes for the menu, which is a text screen,
  // and starts again after it.
  const bool graphic = graphicScreenShown(state);
  if (graphic) pc::closegraph();
  const bool accepted = setupSurveyTable(-1) == 1;
  bool ok = true;
  if (accepted) {
    placesCleared(run);
    ok = writeNewLine();  // the menu started the line at its start station
    run.globalVisible = 0;
  }
  const bool graphicAgain = graphic && startGraphScreen("bgi");
  flushReceiveBuffers();
  if (graphicAgain) {
    graphScreen(state);
    // A cancelled menu leaves the line going on: its curves come back.
    redrawCurve();
  } else {
    loggingScreen(state);
  }
  return ok;
}

bool standByNewStation(LoggingState state) {
  if (graphicScreenShown(state)) {
    // The graphic screen takes the station in a dialog over the plot, and
    // its frame is drawn again over the curves.
    bool written = true;
    if (graphDisplayOptions(kOptionStation, &written) == 1) {
      placesCleared(run);
      graphScreen(state);
      graphStationCaption();
    }
    return written;
  }
  const bool accepted = setupSurveyTable(-2) == 1;
  bool ok = true;
  if (accepted) {
    placesCleared(run);
    ok = writeNewStation();  // the menu set the station by hand
  }
  flushReceiveBuffers();
  loggingScreen(state);
  return ok;
}

bool standByDeleteReadings(LoggingState state) {
  pc::FlushReceiveBuffer(cfg.portType);
  if (graphicScreenShown(state)) {
    bool written = true;
    graphDisplayOptions(kOptionReview, &written);
    pc::fseek(dat.fileptr, 0, SEEK_END);
    pc::cleardevice();
    graphScreen(state);
    redrawCurve();
    return written;
  }
  blankRows(6, 10, 3, 21);
  struct TextReview {
    void lineStart() { showLineStartBox(); }
    void comment(const CommentRecord& rec) { showCommentBox(rec); }
    void reading(const ReadingRecord& rec) { showReadingBox(rec); }
  } screen;
  const bool ok = runReview(screen);
  blankRows(11, 15, 2, 22);
  pc::fseek(dat.fileptr, 0, SEEK_END);
  loggingScreen(state);
  return ok;
}

void showFreeMemory(LoggingState state) {
  if (graphicScreenShown(state)) {
    graphDisplayOptions(kOptionMemory);
    return;
  }
  frameBox(11, 15);
  writeitem("  Available Memory  ", 12, 3, 7);
  writeitem("                    ", 13, 3, 7);
  writeitem("                    ", 14, 3, 7);
  frameGotoxy(5, 13);
  pc::cprintf("%10ld Kb", static_cast<long>(diskcheck() / 1000));
  frameGotoxy(5, 14);
  pc::cprintf("%10ld Rdgs", static_cast<long>(diskcheck() / 22));
  pc::delay(3000);
  loggingScreen(state);
}

void showBattery(LoggingState state) {
  if (graphicScreenShown(state)) {
    graphDisplayOptions(kOptionBattery);
    return;
  }
  double volts = pc::fieldPcCall(0x08) * 10.0 / 255.0;
  frameBox(11, 15);
  writeitem("  Computer Battery  ", 12, 3, 7);
  writeitem("                    ", 13, 3, 7);
  frameGotoxy(10, 13);
  pc::cprintf("%5.2f V", volts);
  writeitem("  press any key...  ", 14, 3, 7);
  readAnswer();
  loggingScreen(state);
}

void redrawStandBy(LoggingState state) {
  if (graphicScreenShown(state)) {
    drawCommandBar(state);
    return;
  }
  blankRows(12, 15, 2, 22);
  drawStandByBar();
}
