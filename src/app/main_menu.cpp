#include "app/main_menu.h"

#include <cstring>

#include "acquisition/logging.h"
#include "app/acquire_menu.h"
#include "app/build.h"
#include "app/state.h"
#include "files/file_screens.h"
#include "gps/gps_screens.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/files.h"
#include "screen/crt.h"
#include "screen/gen.h"
#include "settings/inifile.h"
#include "settings/setup_menus.h"
#include "settings/survey_file.h"

namespace {

const char* const kMenuItems[8] = {
    "Monitoring",   "Acquiring Data", "Setup Logger", "Set Port for GPS",
    "Upload Files", "View Files",     "Delete Files", "Exit"};

struct Banner {
  const char* proLine1;
  const char* algLine1;
  const char* proLine2;
};

const Banner kBanners[] = {
    {" VX42pro  V1.26 ", " VX42alg  V1.26 ", "for Pro4000 Field PC"},  // mk2 0, type42 0
    {" VX57Bpro V1.26 ", " VX57Balg V1.26 ", "for Pro4000 Field PC"},  // 1
    {" VX57Dpro V1.26 ", " VX57Dalg V1.26 ", "for Pro4000 Field PC"},  // 2
    {" VX57pro  V1.26 ", " VX57alg  V1.26 ", "for Pro4000 Field PC"},  // 3
    {" VX46pro  V1.26 ", " VX46alg  V1.26 ", "for Pro4000 Field PC"},  // 4
    {" VX95pro  V1.26 ", " VX95alg  V1.26 ", "for Pro4000 Field PC"},  // 5
    {" FLO42pro V1.26 ", " FLO42alg V1.26 ", "for Allegro Field PC"},  // 6
};
const Banner kVx42S = {" VX42Spro V1.26 ", " VX42Salg V1.26 ", "for Pro4000 Field PC"};

// Working copies of the texts, made at start-up.
char g_line1[17];
char g_line2[21];
char g_legendSelect[3] = "aa";
char g_legendExecute[3] = "aa";

void takeWorkingCopies() {
  g_line1[0] = g_line2[0] = 0;
  if (mk2 < 0 || mk2 > 6) return;
  const Banner& b = mk2 == 0 && type42 == 1 ? kVx42S : kBanners[mk2];
  std::strcpy(g_line1, allegro ? b.algLine1 : b.proLine1);
  std::strcpy(g_line2, allegro ? "for Allegro Field PC" : b.proLine2);
  if (jd == 1 && mk2 == 3) std::strcpy(g_line1, allegro ? " VX57JDa  V1.26 " : " VX57JDp  V1.26 ");
  g_legendSelect[0] = 24;
  g_legendSelect[1] = 25;
  g_legendExecute[0] = 17;
  g_legendExecute[1] = static_cast<char>(217);
}

// The display of the field computer the build is for.
void selectFieldComputer() {
  if (allegro)
    pc::setDisplay(40, 25, 40, 25, 1);
  else
    pc::setDisplay(80, 25, 24, 16, 3);
}

void endOfProgram() {
  readsurvey(0, 1);
  pc::gotoxy(1, 1);
  CrtEeop();
  pc::gotoxy(1, 1);
  CrtShowCursor();
}

}  // namespace

const char* editionVersion() {
  return "V1.26";
}

const char* bannerLine1() {
  if (!g_line1[0]) takeWorkingCopies();
  return g_line1[0] ? g_line1 : nullptr;
}

const char* bannerLine2() {
  if (!g_line1[0]) takeWorkingCopies();
  return g_line1[0] ? g_line2 : nullptr;
}

void Pro4000_AutoPanOff() {
  if (allegro) {
    geo.colmove = 8;
    geo.lastxpixel = 319;
    geo.lastrow = 25;
  } else {
    geo.lastxpixel = 191;
    geo.lastrow = 16;
  }
  pc::fieldPcCall(0x1A, 0x00);  // automatic display panning off
}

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
  takeWorkingCopies();
  if (mk2 == 6) {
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

  const char* legend[4] = {g_legendSelect, "Select ", g_legendExecute, "Execute"};
  const char* banner[3] = {g_line1, g_line2, "Terrola Limited"};
  for (;;) {
    genmenu(kMenuItems, 8, 5, 5, 0, 1, 1);
    if (mk2 >= 0 && mk2 <= 6) gentitle(banner, 3, 1);
    genlabel(legend, 4, 15);
    int choice = scrollSelect(kMenuItems, 8, 5, 5);
    if (choice == 7) break;
    if (mainMenuItem(choice) == 1) break;
  }
  endOfProgram();
  return 0;
}
