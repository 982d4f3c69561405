#include "app/main_menu.h"

#include <cstdio>
#include <string>

#include "acquisition/logging.h"
#include "app/acquire_menu.h"
#include "cmdline/version.h"
#include "core/build.h"
#include "core/datafile_state.h"
#include "core/geometry.h"
#include "core/logging_run.h"
#include "core/model.h"
#include "core/survey_setup.h"
#include "files/file_screens.h"
#include "gps/gps_screens.h"
#include "platform/machine/bios.h"
#include "platform/machine/console.h"
#include "platform/machine/files.h"
#include "platform/machine/machine.h"
#include "screen/crt.h"
#include "screen/gen.h"
#include "settings/inifile.h"
#include "settings/setup_menus.h"
#include "settings/survey_file.h"

namespace {

const char* const kMenuItems[8] = {
    "Monitoring",   "Acquiring Data", "Setup Logger", "Set Port for GPS",
    "Upload Files", "View Files",     "Delete Files", "Exit"};

// The arrows up and down.
constexpr char kLegendSelect[] = "\x18\x19";

// The display of the field computer the build is for.
void selectFieldComputer() {
  const FieldComputer& c = thisComputer();
  pc::setDisplay(c.textCols, c.textRows, c.visibleCols, c.visibleRows, c.textMode);
}

// Calls readsurvey with 1 as second argument, where start-up passes 0, then clears the screen and
// gives the cursor back.
void endOfProgram() {
  readsurvey(0, 1);
  pc::gotoxy(1, 1);
  CrtEeop();
  pc::gotoxy(1, 1);
  CrtShowCursor();
}

}  // namespace

// "V" and the system's version, as the banner shows it (" VX57alg  V1.26 ").
const char* editionVersion() {
  static const std::string shown = std::string("V") + cmdline::version;
  return shown.c_str();
}

void Pro4000_AutoPanOff() {
  const FieldComputer& c = thisComputer();
  geo.rowmove = c.rowmove;
  geo.colmove = c.colmove;
  geo.lastxpixel = c.lastxpixel;
  geo.lastrow = c.lastrow;
  pc::fieldPcCall(0x1A, 0x00);  // automatic display panning off
}

// Only acquireData and the default case can return 1. Item 3 alternates between port setup and
// terminal until gpsportsetup returns 0.
int mainMenuItem(int n) {
  switch (n) {
    case 0:
      logging(kMonitoring);
      return 0;
    case 1:
      return acquireData();
    case 2:
      setupLoggerTable();
      return 0;
    case 3:
      while (gpsportsetup() != 0) terminal();
      return 0;
    case 4:
      upload_files();
      return 0;
    case 5:
      viewdeletefiles(0);
      return 0;
    case 6:
      viewdeletefiles(1);
      return 0;
    default:
      return 1;
  }
}

int loggerMain() {
  selectFieldComputer();
  if (thisModel().fixedMeasure) {
    survey.dipole = 0;
    survey.component = 0;
  }
  CrtHideCursor();
  Pro4000_AutoPanOff();
  pc::directvideo = 0;
  inifile(0);
  readsurvey(0, 0);
  pc::getcwd(dat.directcurrent, sizeof dat.directcurrent);
  CrtHideCursor();

  // The banner: the edition's name and version (" VX57alg  V1.26 "), the
  // model's second line or else the field computer's.
  char line1[17];
  std::snprintf(line1, sizeof line1, " %-8s %s ", editionName, editionVersion());
  const MeterModel& m = thisModel();
  const char* line2 = m.bannerLine2 ? m.bannerLine2 : thisComputer().bannerLine;
  const char* legend[4] = {kLegendSelect, "Select ", kEnterGlyph, "Execute"};
  const char* banner[3] = {line1, line2, "Terrola Limited"};
  try {
    for (;;) {
      genmenu(kMenuItems, 8, 5, 5, 0, 1, 1);
      gentitle(banner, 3, 1);
      genlabel(legend, 4, 15);
      int choice = scrollSelect(kMenuItems, 8, 5, 5);
      if (choice == 7) break;
      if (mainMenuItem(choice) == 1) break;
    }
  } catch (const pc::MachineHalt&) {
    // Shut down from outside (SIGTERM, SIGHUP, the end of a headless input):
    // the program ends as its own Exit ends it.
  }
  endOfProgram();
  return 0;
}
