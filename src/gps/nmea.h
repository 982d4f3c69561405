// NMEA input during a logging run: sentences gathered from the GPS port, the
// GGA and GSA sentences shown in the status cells, and every GGA sentence
// stored as a GPS group while recording.
//
// The reader never waits for the receiver: it takes the bytes that are there
// and keeps a sentence that is not complete yet for the next call, so that
// readings are taken on time whatever the receiver sends, and a sentence
// split across reads is stored whole.
#pragma once
#include <cstddef>

#include "core/logging_run.h"

// Column number (from 1) of sentence, split at delim: 1 with the column's
// text in result (cut to size - 1 characters, always terminated), 0 when the
// sentence has too few delimiters (result untouched). The last column runs
// to the end of the sentence.
int sentenceColumn(const char* sentence, int number, int delim, char* result, size_t size);

// What the status cells take from one sentence.
struct GpsColumns {
  bool gga = false;      // "GGA" anywhere in it
  bool gsa = false;      // "GSA" anywhere in it
  bool hasFix = false;   // GGA column 7 (fix quality)
  char fix = 'D';        // "A" when that column starts with "1", else "D"
  bool hasSats = false;  // GGA column 8 (satellites in use)
  long sats = 0;
  bool hasPdop = false;  // GSA column 16
  double pdop = 0.0;
};
GpsColumns gpsColumns(const char* sentence);

// At the start of a logging run with GPS: no sentence open, the receiver's
// silence counted from now. (The logging screen drawn says where its cells
// are: useGpsCells, gps/gps_cells.h.)
void startgps();
// Serves the bytes waiting on the GPS port (the logging loop calls it when
// there are some). Returns 1 when it stopped right after a sentence with the
// buffer empty, 0 otherwise, -1 when the disk refused a GPS group (the run
// should end as on a full disk).
int readgps(LoggingState state);
// Called by the logging loop when no GPS byte waits: after a silence the
// cells show the no-GPS texts, and a receiver that stays away has its port
// opened again from time to time, so that one plugged back in is heard.
void watchgps(LoggingState state);
// Empties the GPS receive buffer; a sentence half gathered goes with it.
void flushgps();

// Receiver silence (in BIOS ticks) after which the cells show the no-GPS texts.
constexpr long kGpsQuietTicks = 30;
// Silence after which the port is opened again (about 5 s).
constexpr long kGpsReopenTicks = 91;
// Elapsed BIOS ticks from `from` to `to`, across midnight, when the count restarts.
long gpsTicksSince(long from, long to);
