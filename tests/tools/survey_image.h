// Survey data files for the vxexport tests with a clock of their own: lines,
// a reading a second from 10:00:00 on 5 March with a GPS fix at that very
// time where one is given, comments and stations (the records as
// data_file_builder.h makes them).
#pragma once
#include <cmath>

#include "data_file_builder.h"
#include "scenario/logging_rig.h"

struct Survey : DataFileBuilder {
  int second = 0;   // of the clock, from 10:00:00
  int quality = 1;  // of the fixes to come
  explicit Survey(bool gps) : DataFileBuilder(gps) {}
  pc::time now() const { return timeOfDay(10, second / 60, second % 60); }
  // dir: 0 West, 1 South, 2 North, 3 East.
  void line(const char* name, int dir, float start, float inc) {
    DataFileBuilder::line(name, dir, start, inc, dayOf(2026, 3, 5), now());
  }
  // A reading a second, with a fix at that very time where one is given.
  void reading(int value, double lat = NAN, double lon = NAN) {
    ++second;
    if (!std::isnan(lat)) gps(ggaSentence(10, second / 60, second % 60, lat, lon, quality), now());
    DataFileBuilder::reading(meterString(plainStatus(), -value), now());
  }
  void comment(const char* text) { DataFileBuilder::comment(text, now()); }
  void station(float s) { DataFileBuilder::station(s, now()); }
};
