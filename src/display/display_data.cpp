#include "display/display_data.h"

#include "app/build.h"
#include "app/state.h"
#include "platform/console.h"
#include "screen/gen.h"

namespace {
void value(int row, const char* label, float v, const char* unit) {
  frameGotoxy(4, row);
  pc::cprintf("%s%9.2f%s", label, v, unit);
}

void blank(int row, int n) {
  frameGotoxy(4, row);
  pc::cprintf("%*s", n, "");
}

// The readings' values on rows 7 and 8 of the text logging screen.
void showValues(float cht, float chb, int16_t compcurr) {
  switch (mk2) {
    case 0:
      if (survey.component == 0)
        value(7, "Cond:", cht, " mS/m");
      else
        blank(7, 19);
      value(8, "Inph:", chb, " ppt");
      break;
    case 1:
      value(7, "Cond:", cht, " mS/m");
      value(8, "Inph:", chb, " ppt");
      break;
    case 2:
      if (compcurr == 2) {
        value(7, "C/V :", cht, " mS/m");
        value(8, "C/H :", chb, " mS/m");
      } else {
        value(7, "I/V :", cht, " ppt ");
        value(8, "I/H :", chb, " ppt ");
      }
      break;
    case 3:
      if (compcurr == 2) {
        value(7, "Cond:", cht, " mS/m");
        blank(8, 18);
      } else {
        blank(7, 19);
        value(8, "Inph:", chb, " ppt");
      }
      break;
    case 4:
      value(7, "Cond:", cht, " mS/m");
      frameGotoxy(4, 8);
      pc::cprintf("%s%2.0f%s", "Separation: ", chb, " m");
      break;
    case 5:
      frameGotoxy(4, 7);
      pc::cprintf("%s%9.1f%s", "Quad:", cht, " mV  ");
      frameGotoxy(4, 8);
      pc::cprintf("%s%9.1f%s", "Inph:", chb, " mV ");
      break;
    case 6:
      value(7, "Th  :", cht, " m");
      value(8, "Inph:", chb, " ppt");
      break;
    default:
      break;
  }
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

  if (mk2 < 6 && jd == 0) {
    frameGotoxy(9, 9);
    pc::cprintf("%4d", gain);
  }
  if (mk2 != 2 && mk2 != 5) {
    frameGotoxy(10, 10);
    pc::cprintf("%s", dip == 'V' ? "Vertical  " : "Horizontal");
  }
  showValues(cht, chb, compcurr);
  if (mk2 < 6) {
    frameGotoxy(18, 12);
    pc::cputs("Mkr:");
    frameGotoxy(22, 12);
    pc::cprintf("%c", survey.instrumentMode == 2 ? 'N' : marker == 'M' ? 'Y' : 'N');
  }
}
