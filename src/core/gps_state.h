// The GPS reader's state during logging: where the status cells of the
// screen being shown are, the sentence being gathered (kept from one call of
// the reader to the next, so that a sentence split across reads is stored
// whole), the reader's clock, and the three values the field computer kept
// for the program's whole life.
#pragma once
#include <cstdint>

#include "platform/machine/clock.h"

// Where a logging screen shows the GPS status: 1-based screen cells (what
// gotoxy takes) on one row, and the two texts that differ by screen.
struct GpsCells {
  int row = 0;  // 0: no cells shown
  int fix = 0, marker = 0, count = 0, pdop = 0, sats = 0;
  const char* noPdop = " N/A";  // at the PDOP cell after a GGA with 0 satellites or before any GSA
  const char* zeroSats = " 0";  // at the satellites cell after a GGA without that column
};

constexpr int kGpsSentenceMax = 197;  // characters of a sentence kept, from its "$"

struct GpsState {
  // Kept for the program's life, as the field computer kept them: only a
  // program start (resetState) sets them back.
  int16_t activityGlyph = 223;  // the activity marker, 223 and 220 by turns on every GGA
  int16_t satellites = 0;       // satellites in use, from the last GGA
  int16_t gsaSeen = 0;          // 1 once any GSA was seen

  // The run's: set back by startgps() at the start of every logging run.
  GpsCells cells;
  char sentence[200] = {};  // the sentence being gathered; [0] holds the "$"
  int16_t next = -1;        // next write index in sentence; -1: no "$" yet
  bool waiting = false;     // a wait for a sentence is under way
  long waitStart = 0;       // BIOS ticks when it began
  pc::time stamp{};         // time stamp of the sentence awaited
  long lastByte = 0;        // BIOS ticks of the last byte received (or of the run's start)
  long lastOpen = 0;        // BIOS ticks when the port was last opened
  bool quietShown = false;  // the no-GPS texts are up for the present silence
  bool refused = false;     // the disk refused a GPS group
};
extern GpsState gps;
