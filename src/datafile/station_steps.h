// Station numbers of a data file's readings for a reader that steps through
// the file one record at a time, forwards and backwards, as the file viewer
// does. Readings carry no station number: it follows from the line's start
// station and increment, the station records, and how many readings make
// one station.
//
// Stepping forward, the station advances on arriving at the first reading of
// the next station ("T"). Stepping backward it goes back on arriving at the
// last reading of the previous station, while the readings left behind do
// not outnumber the stations. Stepping backward over a station record
// recomputes the station of the reading before it from the previous station
// record, or from the line's start station, counting every reading on the
// way. A comment takes no station in either direction, so that a reading
// shows the station the logger gave it whichever way the reader came to it;
// of two station records in a row the later one counts.
//
// (datafile/station_walk.h of the export tools counts the same stations going
// forward only; this one keeps the state a reader needs to step both ways.)
#pragma once
#include "datafile/record_reader.h"

// How the reader arrived at the record it handles.
constexpr int kStepForward = 1;
constexpr int kStepBackward = -1;
constexpr int kStepStart = -10;       // the file's start, or a move to another line
constexpr int kStepAfterStation = 0;  // the record after a station record

struct StationSteps {
  int numread = 1;      // readings that make one station
  char ostatni = 'T';   // type letter of a station's last reading
  float curStn = 0.0f;  // station of the record on show
  float stStn = 0.0f;   // start station of the line
  float nwStn = 0.0f;   // station of the last station record
  float stInc = 0.0f;   // station increment of the line
  int liczT = 1, liczO = 0;
  char lastline = 0;  // type letter of the last record handled
  int lastkey = kStepStart;
};

// numread readings make a station; the last of them has letter ostatni.
void setReadingsPerStation(StationSteps& w, int numread);
// A line header (its "L", "B", "A" and "Z" records) was read.
void walkLineHeader(StationSteps& w, float startStation, float increment);
// A reading ("T" or "2".."6") is shown: curStn is its station.
void walkReading(StationSteps& w, char letter);
// A comment is shown.
void walkComment(StationSteps& w);
// A record the reader passes over (GPS or deleted); lastline takes `as`.
void walkSkipped(StationSteps& w, char as);

// A station record, read at byte position pos of source.
struct StationStep {
  enum Kind {
    Set,          // curStn is the record's station
    Target,       // go back to the reading at `target`, whose station is curStn
    FirstInLine,  // stepping backward, no reading before it in its line
  } kind = Set;
  long target = -1;
};
StationStep walkStation(StationSteps& w, float station, RecordSource& source, long pos);
