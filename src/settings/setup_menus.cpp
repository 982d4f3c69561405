// The survey menus are not built yet: each returns at once, and the menu
// that called it is drawn afresh.
#include "settings/setup_menus.h"

void setupSurveyTable(int) {}
void presetSetup() {}
