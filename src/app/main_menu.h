// Start-up, the main menu and the end of the program.
#pragma once

#include "platform/machine/launcher.h"  // loggerMain, editionVersion
// Sets the screen geometry for the field computer and switches display panning off.
void Pro4000_AutoPanOff();
// Runs main-menu item n; 0 stays in the main menu, 1 ends the program.
int mainMenuItem(int n);
