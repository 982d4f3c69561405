/*
 * Runs the Acquire Data menu, drawing and selecting again after each action until the operator
 * leaves. acquireData handles the two leaving items itself and passes the others to
 * acquireMenuItem. Logging requires a current data file, and both functions check for one.
 */
#include "app/acquire_menu.h"

#include "acquisition/logging.h"
#include "app/create_file.h"
#include "core/datafile_state.h"
#include "core/logging_run.h"
#include "platform/machine/console.h"
#include "screen/crt.h"
#include "screen/gen.h"
#include "settings/setup_menus.h"
#include "settings/survey_file.h"

namespace {
const char* const kItems[6] = {"Create File", "Survey Setup", "Preset Setups",
                               "LOG DATA",    "Main Menu",    "End Program"};

void drawMenu(const char* const* legend) {
  static const char* const kTitle[2] = {" Acquiring Data ", ""};
  genmenu(kItems, 6, 5, 6, 0, 1, 1);
  gentitle(kTitle, 2, 1);
  genlabel(legend, 4, 15);
  // The label starts two columns further right when the name is the short "NONE".
  writeitem("File: ", 3, noDataFile() ? 7 : 5, 7);
  pc::cputs(dat.datafile);
}
}  // namespace

int acquireMenuItem(int n) {
  switch (n) {
    case 0:
      readsurvey(0, 0);
      setfilename();
      return 0;
    case 1:
      setupSurveyTable(0);
      return 0;
    case 2:
      presetSetup();
      return 0;
    case 3:
      if (!noDataFile()) logging(kStandBy);
      return 0;
    case 4:
      return 0;
    default:
      return 1;
  }
}

int acquireData() {
  for (;;) {
    char select[3] = {24, 25, 0};
    const char* legend[4] = {select, "Select ", kEnterGlyph, "Execute"};
    CrtHideCursor();
    int choice;
    for (;;) {
      drawMenu(legend);
      choice = scrollSelect(kItems, 6, 5, 6);
      if (choice == 3 && noDataFile()) {
        messageBox(11, "  Create Data File  ", "    press any key   ", "     to continue    ");
        // The message box has drawn over the menu, so the inner loop draws it again before the
        // next selection.
        continue;
      }
      break;
    }
    // Main Menu (4) becomes 0 and End Program (5) becomes 1, the results the caller expects.
    if (choice == 4 || choice == 5) return choice - 4;
    if (acquireMenuItem(choice) == 1) return 1;
  }
}
