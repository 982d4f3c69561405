// The GPS port setup menu: the six settings of the GPS receiver's port.
#include "gps/gps_port_setup.h"

#include "core/logger_settings.h"
#include "gps/gps_screens.h"
#include "platform/machine/keyboard.h"
#include "screen/crt.h"
#include "screen/gen.h"
#include "settings/inifile.h"
#include "settings/value_text.h"

namespace {

constexpr int kSettings = 6;
constexpr int kFirstRow = 5, kValueCol = 14, kLabelCol = 3;

// A text's place in its list is the number kept in cfg, so a change of order changes what a stored
// setting means: baudgps 3 is "9600".
const char* const kStates[2] = {"Disabled", "Enabled"};
const char* const kPorts[2] = {"COM1", "COM2"};
const char* const kBauds[5] = {"1200", "2400", "4800", "9600", "19200"};
const char* const kParities[3] = {"No", "Even", "Odd"};
const char* const kDataBits[2] = {"7", "8"};
const char* const kStopBits[2] = {"1", "2"};

// The settings in the order of the rows.
int16_t* const kGlobals[kSettings] = {&cfg.stategps,  &cfg.portTypeGps, &cfg.baudgps,
                                      &cfg.paritygps, &cfg.databitgps,  &cfg.stopbitgps};

}  // namespace

// Works only on the caller's shown and currpar, never on cfg, so leaving with F2 needs no undo. n
// must be at least 1, as row 0 is current from the start.
int scrollGpsParam(const char** shown, const char* const* const* values, const int* numpar,
                   int* currpar, int n, int firstRow, int valueCol) {
  int e = 0;
  for (;;) {
    // An extended key and a typed character are not told apart: ";" "<"
    // "=" "H" "K" "M" "P" act as F1, F2, F3, Up, Left, Right and Down.
    const int k = readKey();
    switch (k) {
      case pc::key::F1:
        return 1;
      case pc::key::F2:
        return 0;
      case pc::key::F3:
        return 2;
      case pc::key::Up:
        // The row being left goes back to attribute 7 before e moves; the write after the switch
        // then highlights the new row.
        writeitem(shown[e], firstRow + e, valueCol, 7);
        e = e == 0 ? n - 1 : e - 1;
        break;
      case pc::key::Down:
        writeitem(shown[e], firstRow + e, valueCol, 7);
        e = e == n - 1 ? 0 : e + 1;
        break;
      case pc::key::Left:
      case pc::key::Right: {
        int& i = currpar[e];
        // An index outside the list is brought back by the first step. With five baud rates, 4
        // steps right to 0 and 0 steps left to 4; a stored 7 goes to 0 or 4.
        if (k == pc::key::Right)
          i = i >= 0 && i < numpar[e] - 1 ? i + 1 : 0;
        else
          i = i > 0 && i < numpar[e] ? i - 1 : numpar[e] - 1;
        shown[e] = optionText(values[e], numpar[e], i);
        // Blanks wipe the old text first: "1200" written over "19200" would otherwise read
        // "12000".
        writeitem("          ", firstRow + e, valueCol, 7);
        break;
      }
      default:
        // Goes round the loop again without the redraw below.
        continue;
    }
    writeitem(shown[e], firstRow + e, valueCol, kReverseVideo);
  }
}

int gpsportsetup() {
  static const char* const kLabels[kSettings] = {
      "GPS Input:", "COM Port :", "Baud Rate:", "Parity   :", "Data Bits:", "Stop Bits:"};
  static const char* const* const kValues[kSettings] = {kStates,   kPorts,    kBauds,
                                                        kParities, kDataBits, kStopBits};
  static const int kNumpar[kSettings] = {2, 2, 5, 3, 2, 2};
  // Codes 24 to 27 are the arrow glyphs of the PC character set.
  char upDown[3] = {24, 25, 0};
  char leftRight[3] = {27, 26, 0};
  const char* legend13[4] = {upDown, "Select   ", leftRight, "Edit"};
  const char* legend14[4] = {"F1", "OK ", "F2", "Cancel"};
  const char* legend15[2] = {"F3", "Terminal"};

  CrtHideCursor();
  genmenu(kLabels, kSettings, kFirstRow, kLabelCol, -1, 1, 1);
  genlabel(legend13, 4, 13);
  genlabel(legend14, 4, 14);
  genlabel(legend15, 2, 15);
  int currpar[kSettings];
  const char* shown[kSettings];
  for (int i = 0; i < kSettings; ++i) {
    currpar[i] = *kGlobals[i];
    shown[i] = optionText(kValues[i], kNumpar[i], currpar[i]);
  }
  genmenu(shown, kSettings, kFirstRow, kValueCol, 0, 0, 1);
  const char* title[1] = {" Set Port for GPS "};
  gentitle(title, 1, 1);

  const int result =
      scrollGpsParam(shown, kValues, kNumpar, currpar, kSettings, kFirstRow, kValueCol);
  if (result == 0) return 0;
  // F1 and F3 both store the choices, so a terminal run after F3 already finds the new port and
  // speed in cfg.
  for (int i = 0; i < kSettings; ++i) *kGlobals[i] = static_cast<int16_t>(currpar[i]);
  inifile(1);
  return result == 2 ? 1 : 0;
}
