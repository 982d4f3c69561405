// Survey data files for the vxexport tests, made record by record with the
// logger's own record builders: lines, a reading a second with a GPS fix
// at that very time where one is given, comments and stations.
#pragma once
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafile_state.h"
#include "core/logger_settings.h"
#include "core/model.h"
#include "core/nmea_sentence.h"
#include "core/state.h"
#include "core/survey_setup.h"
#include "records/record_format.h"
#include "scenario/logging_rig.h"

inline pc::time hms(int h, int m, int s) {
  return pc::time{static_cast<unsigned char>(m), static_cast<unsigned char>(h), 0,
                  static_cast<unsigned char>(s)};
}

// A GGA sentence anywhere on the globe.
inline std::string gga(int h, int m, int s, double lat, double lon, int quality = 1) {
  const double a = std::fabs(lat), o = std::fabs(lon);
  char body[128];
  std::snprintf(body, sizeof body,
                "GPGGA,%02d%02d%02d.00,%02d%010.7f,%c,%03d%010.7f,%c,%d,08,1.1,50.0,M,,M,,", h, m,
                s, static_cast<int>(a), (a - static_cast<int>(a)) * 60, lat < 0 ? 'S' : 'N',
                static_cast<int>(o), (o - static_cast<int>(o)) * 60, lon < 0 ? 'W' : 'E', quality);
  return nmeaWithChecksum(body);
}

// A survey of several lines, record by record as the logger writes them.
struct Survey {
  std::string bytes;
  int second = 0;   // of the clock, from 10:00:00
  int quality = 1;  // of the fixes to come
  explicit Survey(bool gps) {
    resetState();
    cfg.stategps = gps ? 1 : 0;
    std::strcpy(dat.datafile, "030509A.R57");
    char rec[kRecordLength];
    formatIdentification(rec, thisModel(), cfg, survey);
    add(rec);
    formatHeaderRecord(rec, dat.datafile, survey);
    add(rec);
  }
  void add(const char* rec, int n = 1) {
    bytes.append(rec, static_cast<size_t>(n) * kRecordLength);
  }
  pc::time now() const { return hms(10, second / 60, second % 60); }
  // dir: 0 West, 1 South, 2 North, 3 East.
  void line(const char* name, int dir, float start, float inc) {
    std::snprintf(survey.surLine, sizeof survey.surLine, "%-8s", name);
    survey.lineDir = static_cast<int16_t>(dir);
    survey.startStation = start;
    survey.stationInc = inc;
    char recs[4][kRecordLength];
    formatLineRecords(recs, survey, pc::date{2026, 5, 3}, now());
    add(recs[0], 4);
  }
  // A reading a second, with a fix at that very time where one is given.
  void reading(int value, double lat = NAN, double lon = NAN) {
    ++second;
    if (!std::isnan(lat)) {
      char buf[16 * kRecordLength];
      add(buf, formatGpsGroup(buf, sizeof buf,
                              gga(10, second / 60, second % 60, lat, lon, quality).c_str(), now()));
    }
    const std::string rr = meterString(plainStatus(), -value);
    char rec[kRecordLength];
    formatReading(rec, thisModel(), rr.data(), rr.find('\r'), 1, now());
    add(rec);
  }
  void comment(const char* text) {
    char rec[kRecordLength];
    formatComment(rec, text, now());
    add(rec);
  }
  void station(float s) {
    char rec[kRecordLength];
    formatStation(rec, s, now());
    add(rec);
  }
};
