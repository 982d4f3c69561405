// The GPS status cells of a logging screen: fix letter, activity marker,
// count of stored GPS groups, PDOP and satellites. A logging screen draws its
// captions and says where its cells are (useGpsCells); the GPS reader then
// writes the values there.
#pragma once
#include "core/gps_state.h"

// The cells of the text logging screen (frame row 11), for the current geometry.
GpsCells textGpsCells();
// The cells of the graphic logging screen (the row above the last), by field computer.
GpsCells graphicGpsCells();
// From now on the GPS reader writes into these cells.
void useGpsCells(const GpsCells& cells);

// Each writes one cell; nothing when the cells have no row. A number too wide
// for its cell shows as '*' across the cell, so that it never runs into the
// next one.
void showGpsFix(const GpsCells& at, char letter);  // "A" or "D"
void showGpsMarker(const GpsCells& at, int marker);
void showGpsCount(const GpsCells& at, int count);   // "%-5d"
void showGpsPdop(const GpsCells& at, double pdop);  // "%-4.1f"
void showGpsSats(const GpsCells& at, long sats);    // "%-2d"
void showGpsNoPdop(const GpsCells& at);             // the screen's no-PDOP text
void showGpsZeroSats(const GpsCells& at);           // the screen's zero-satellites text
void showNoGps(const GpsCells& at);                 // "0 " and "N/A ": the receiver is quiet
