// The Preset Setups menu: ten survey setups kept for the surveys made most.
#include "screen/gen.h"
#include "settings/setup_menus.h"

// Draws ten fixed labels as a menu and lets one be picked; the picked row, counted from 0, opens
// that preset in the survey menu, and a negative result leaves without opening anything.
void presetSetup() {
  static const char* const kItems[10] = {"Survey Setup #1", "Survey Setup #2", "Survey Setup #3",
                                         "Survey Setup #4", "Survey Setup #5", "Survey Setup #6",
                                         "Survey Setup #7", "Survey Setup #8", "Survey Setup #9",
                                         "Survey Setup #10"};
  char select[3] = {24, 25, 0};
  const char* legend14[2] = {select, "Select "};
  const char* legend15[4] = {"Esc", "Cancel", kEnterGlyph, " Execute"};
  const char* title[2] = {" Preset Survey SetUps ", ""};
  genmenu(kItems, 10, 3, 5, 0, 1, 1);
  genlabel(legend14, 2, 14);
  genlabel(legend15, 4, 15);
  gentitle(title, 2, 1);
  const int choice = scrollSelect(kItems, 10, 3, 5);
  // Row 0 is preset 1, since setup 0 is the current survey.
  if (choice >= 0) setupSurveyTable(choice + 1);
}
