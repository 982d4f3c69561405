// Data files for vxlive's tests, record by record as the logger writes
// them (the logger's own record builders), of the VX57: readings, lines,
// comments and GPS groups with their time stamps.
#pragma once
#include <cmath>
#include <cstdio>
#include <string>

#include "core/logger_settings.h"
#include "core/model.h"
#include "core/nmea_sentence.h"
#include "core/survey_setup.h"
#include "records/record_format.h"

inline pc::time hms(int h, int m, int s, int c = 0) {
  return pc::time{static_cast<unsigned char>(m), static_cast<unsigned char>(h),
                  static_cast<unsigned char>(c), static_cast<unsigned char>(s)};
}

// A GGA sentence with a fix at lat, lon (north and east).
inline std::string gga(int h, int m, int s, double lat, double lon, int quality = 1) {
  char body[128];
  std::snprintf(body, sizeof body,
                "GPGGA,%02d%02d%02d.00,%02d%09.6f,N,%03d%09.6f,E,%d,08,1.1,50.0,M,,M,,", h, m, s,
                static_cast<int>(lat), (lat - static_cast<int>(lat)) * 60, static_cast<int>(lon),
                (lon - static_cast<int>(lon)) * 60, quality);
  return nmeaWithChecksum(body);
}

struct SurveyFile {
  std::string bytes;
  SurveySetup setup;
  const MeterModel& model = modelById(ModelId::VX57);

  explicit SurveyFile(int mode = 0, const char* line = "10", int direction = 2) {
    LoggerSettings settings;
    settings.stategps = 1;
    setup.instrumentMode = setup.instrumentModeSav = static_cast<int16_t>(mode);
    std::snprintf(setup.surLine, sizeof setup.surLine, "%s", line);
    setup.lineDir = static_cast<int16_t>(direction);
    char rec[kRecordLength];
    formatIdentification(rec, model, settings, setup);
    add(rec);
    formatHeaderRecord(rec, "010300A.R57", setup);
    add(rec);
  }
  void add(const char* rec, int n = 1) {
    bytes.append(rec, static_cast<size_t>(n) * kRecordLength);
  }
  void line(const pc::time& t) {
    char recs[4][kRecordLength];
    formatLineRecords(recs, setup, pc::date{2026, 5, 3}, t);
    add(recs[0], 4);
  }
  // A VX57 reading of conductivity v (mS/m, range 100).
  void reading(double v, const pc::time& t, int place = 1) {
    char rr[16];
    std::snprintf(rr, sizeof rr, "T$%+05d", -static_cast<int>(std::lround(v * 10)));
    char rec[kRecordLength];
    formatReading(rec, model, rr, 7, place, t);
    add(rec);
  }
  void comment(const char* text, const pc::time& t) {
    char rec[kRecordLength];
    formatComment(rec, text, t);
    add(rec);
  }
  void gps(const std::string& sentence, const pc::time& t) {
    char buf[16 * kRecordLength];
    add(buf, formatGpsGroup(buf, sizeof buf, sentence.c_str(), t));
  }
};
