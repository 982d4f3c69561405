// The field computers: everything about the hand-held a logger edition runs
// on, one entry each. The edition names its entry (thisComputer()); the
// screens take their sizes, offsets and status-row cells from it.
#pragma once
#include <cstdint>

#include "core/gps_state.h"
#include "core/id_table.h"

enum class ComputerId : int8_t { Allegro, Pro4000 };
constexpr int kComputerCount = 2;

// A table of one row for each field computer, kept by the screen it belongs
// to, written as (id, row) pairs: it does not compile without a row for every
// field computer.
template <typename Row>
using ComputerTable = IdTable<ComputerId, kComputerCount, Row>;

// A caption or value of the graphic logging screen's status row (the row
// above the last) at a column; no text: not shown.
struct StatusText {
  int16_t col = 0;
  const char* text = nullptr;
};

// What the graphic logging screen shows on its status row and beside the
// values (the row above it).
struct StatusRowLayout {
  StatusText markerCaption;    // "Mkr:", where a meter with a status character has the flag
  int16_t markerCol;           // the marker flag
  char markerOn, markerOff;    // the flag for a reading with the marker, without it
  char markerManual;           // the flag in Manual mode
  int16_t dipoleCol;           // "Ver" or "Hor", on the value row
  StatusText gpsDisabled;      // the row's text with GPS off
  int16_t gpsCountCol;         // the count of GPS groups stored, after the marker
  const char* gpsCountFormat;  // of the marker, then the count
  StatusText noPdop;           // the PDOP caption before any fix
  StatusText noSats;           // the satellites caption before any fix
  GpsCells gps;                // where the GPS reader writes its values (row: the status row)
};

struct FieldComputer {
  ComputerId id;
  const char* name;        // "Allegro Field PC"
  const char* bannerLine;  // the banner's second line ("for Allegro Field PC")
  // The text mode: its size, the part of it the screen shows, its BIOS mode.
  int16_t textCols, textRows, visibleCols, visibleRows, textMode;
  int16_t colmove, rowmove;  // offset of the menu frame
  // The graphics mode of the logging screen (pc::CGAC1, pc::CGAHI) and its size.
  int16_t graphicsMode, graphicsWidth, graphicsHeight;
  int16_t lastxpixel;  // last pixel column the screen shows
  int16_t lastrow;     // text rows the screen shows
  StatusRowLayout status;
};

// The entry of this edition's field computer.
const FieldComputer& thisComputer();
const FieldComputer& computerById(ComputerId id);
