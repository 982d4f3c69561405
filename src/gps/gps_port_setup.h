// The key loop of the GPS port setup menu (gpsportsetup, gps_screens.h).
#pragma once

// Runs the menu over the n settings drawn by the caller from firstRow:
// Up and Down choose a setting, Left and Right step its value with
// wrap-around. values[i] is the list of setting i's numpar[i] value texts;
// shown[i] the text shown; currpar[i] the index chosen. Returns 1 for F1, 0
// for F2 and 2 for F3.
int scrollGpsParam(const char** shown, const char* const* const* values, const int* numpar,
                   int* currpar, int n, int firstRow, int valueCol);
