// Station numbers of a data file's readings. They are not stored with the
// readings: the logger counted them while it recorded, from the line's start
// station and increment, the stations set by hand and the place letters of
// the readings. StationWalk repeats that count going forward through a file,
// record by record in file order; comments, GPS groups and deleted records
// do not move it.
//
// The logger's rule: the first reading after a line start or a station set
// by hand is at that station; from then on every first reading of a station
// ("T") is one increment further on; the further readings of a station
// ("2".."6") share its number. A comment between two readings changes
// nothing, and of two station records in a row the later one counts, as it
// did for the logger.
//
// The walk is a small value: a screen that steps backwards keeps a copy at
// each stop, or walks again from the last station record or line start.
#pragma once
#include "records/record_reader.h"

class StationWalk {
 public:
  // A line group ("L" "B" "A" "Z"): its start station and increment.
  void startLine(double startStation, double stationInc);
  // A station record ("S").
  void setStation(double station);
  // A reading at place 1 ("T") to 6; returns its station.
  double reading(int place);
  // A deleted reading ("X"): its place letter is gone, so it gets the station
  // a first reading would have got here. A run of them continues a copy of
  // the count, so that readings deleted one after another get the numbers
  // they had; the next live reading goes on as if they had never been taken,
  // as the logger did after deleting them.
  double deletedReading();

  // The station of the last reading since the line start or station record,
  // or that station itself before any reading.
  double current() const { return at(live_); }
  bool known() const { return known_; }  // a line start or station record was seen
  int place() const { return place_; }   // place of the last reading, 0 before any

 private:
  struct Count {
    long steps = 0;      // increments since the base
    bool begun = false;  // a reading since the base
  };
  static void step(Count& c, int place);
  double at(const Count& c) const { return base_ + static_cast<double>(c.steps) * inc_; }

  bool known_ = false;
  double base_ = 0.0;  // the line's start station or the last station record
  double inc_ = 0.0;
  Count live_;
  Count deleted_;           // the copy that a run of deleted readings moves on
  bool inDeleted_ = false;  // the last reading was a deleted one
  int place_ = 0;
};

// The walk for a reader that steps through a file both ways, as the file
// viewer does: the station of the record at any position, walking on from
// where the walk stands when the record lies ahead, or again from the start
// of its line when it lies behind. So a reading shows the same station
// whichever way the reader came to it, the one the logger gave it.
class StationCursor {
 public:
  explicit StationCursor(RecordSource& source) : source_(source) {}
  // The station of the record at byte position pos: a reading's own, for
  // any other record that of the last reading before it since the line
  // start or station record, or that station itself. False when no line
  // starts before pos.
  bool stationAt(long pos, double* station);

 private:
  void take(const char* rec);

  RecordSource& source_;
  StationWalk walk_;
  long next_ = -1;  // position of the next record the walk has not taken
  double last_ = 0.0;
  LineGroup line_;
  bool inHeader_ = false;
};
