/*
 * Counts stations going forward: a first-place reading is one step on, unless it is the first
 * since the line or station was set.
 */
#include "datafile/station_walk.h"

void StationWalk::step(Count& c, int place) {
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
  // A run of deleted readings counts on in a copy, leaving live_ untouched.
  if (!inDeleted_) deleted_ = live_;
  inDeleted_ = true;
  step(deleted_, 1);
  return at(deleted_);
}
