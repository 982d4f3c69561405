// A survey data file of the edition's model, built record by record with the
// logger's own record formatters (records/record_format.h) as the logger
// writes it: the identification and header first, then lines, readings,
// comments, stations and GPS groups in the order they are added. The records
// take their settings from the logger's state (cfg, survey), which the
// builder resets first; a line is begun with the survey's line settings.
// Also the times, dates and GGA sentences such files hold.
#pragma once
#include <string>

#include "platform/machine/clock.h"

struct DataFileBuilder {
  std::string bytes;

  // GPS on or off in the identification; mode: 0 Auto, 1 Wheel, 2 Manual.
  explicit DataFileBuilder(bool gps = true, int mode = 0);
  // n whole records.
  void add(const char* recs, int n = 1);
  // The line records with the survey's line settings as they stand.
  void line(const pc::date& d, const pc::time& t);
  // The same after setting them: the line's name, its direction (0 West,
  // 1 South, 2 North, 3 East), start station and station increment.
  void line(const char* name, int dir, float start, float inc, const pc::date& d,
            const pc::time& t);
  // A reading of the meter's string rr (up to its line end, where it has
  // one) at its place in the station (1..6).
  void reading(const std::string& rr, const pc::time& t, int place = 1);
  void comment(const char* text, const pc::time& t);
  void station(float s, const pc::time& t);
  void gps(const std::string& sentence, const pc::time& t);
};

pc::time timeOfDay(int h, int m, int s, int hundredths = 0);
pc::date dayOf(int year, int month, int day);
// A GGA sentence with its checksum: its time, a position anywhere on the
// globe (minutes with minuteDecimals decimals), the fix quality.
std::string ggaSentence(int h, int m, int s, double lat, double lon, int quality = 1,
                        int minuteDecimals = 7);
