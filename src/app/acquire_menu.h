// The Acquire Data menu: create a data file, edit the survey setup, pick a
// preset, log data into the file.
#pragma once

// 0: back to the main menu, 1: end the program.
int acquireData();
int acquireMenuItem(int n);
