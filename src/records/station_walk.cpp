/*
 * Numbers readings as a base station plus counted steps times the increment. StationCursor feeds
 * records in file order to its StationWalk and keeps the latest station in last_. A position
 * further on continues that walk, while an earlier one restarts it at the nearest line name record
 * at or before it.
 */
#include "records/station_walk.h"

void StationWalk::step(Count& c, int place) {
  // The first reading after a base adds no step, whatever its place: from 100 with increment 25,
  // places 1, 2, 1 give 100, 100, 125.
  if (c.begun && place == 1) ++c.steps;
  c.begun = true;
}

void StationWalk::startLine(double startStation, double stationInc) {
  inc_ = stationInc;
  setStation(startStation);
}

void StationWalk::setStation(double station) {
  known_ = true;
  base_ = station;
  live_ = Count{};
  inDeleted_ = false;
  place_ = 0;
}

double StationWalk::reading(int place) {
  inDeleted_ = false;
  step(live_, place);
  place_ = place;
  return at(live_);
}

double StationWalk::deletedReading() {
  if (!inDeleted_) deleted_ = live_;
  inDeleted_ = true;
  step(deleted_, 1);
  return at(deleted_);
}

void StationCursor::take(const char* rec) {
  const RecordKind kind = recordKind(rec[0]);
  switch (kind) {
    case RecordKind::LineName:
      line_ = LineGroup{};
      inHeader_ = true;
      [[fallthrough]];
    case RecordKind::StartStation:
    case RecordKind::Direction:
      parseLineRecord(rec, line_);
      break;
    case RecordKind::LineTime:
      inHeader_ = false;
      walk_.startLine(line_.startStation, line_.stationInc);
      break;
    default:
      if (inHeader_) {  // a line header cut short: its start all the same
        inHeader_ = false;
        walk_.startLine(line_.startStation, line_.stationInc);
      }
      if (kind == RecordKind::Station) {
        StationRecord s;
        parseStation(rec, s);
        walk_.setStation(s.station);
      } else if (kind == RecordKind::Reading) {
        last_ = walk_.reading(placeInStation(rec[0]));
        return;
      }
      break;
  }
  last_ = walk_.current();
}

bool StationCursor::stationAt(long pos, double* station) {
  char rec[kRecordLength];
  // The record just taken, at next_ - kRecordLength, is still answered from last_; only an earlier
  // one needs a restart.
  if (next_ < 0 || pos < next_ - kRecordLength) {
    long start = -1;
    // Steps back by whole records, so pos must lie on a record boundary.
    for (long p = pos; p >= 0 && start < 0; p -= kRecordLength)
      if (readRecord(source_, p, rec) && recordKind(rec[0]) == RecordKind::LineName) start = p;
    if (start < 0) return false;
    walk_ = StationWalk{};
    inHeader_ = false;
    next_ = start;
  }
  for (; next_ <= pos; next_ += kRecordLength) {
    if (!readRecord(source_, next_, rec)) break;
    take(rec);
  }
  *station = last_;
  return true;
}
