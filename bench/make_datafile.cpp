// Writes a VX57 survey data file of about the size asked for, with the
// logger's own record builders: readings at ten a second over survey lines
// of 2000 stations, a GGA sentence with its time stamp every second, now and
// then a comment. (Up to a month of recording: some 2 GB.)
//
//   make_datafile FILE MEGABYTES
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/logger_settings.h"
#include "core/model.h"
#include "core/nmea_sentence.h"
#include "core/survey_setup.h"
#include "records/record_format.h"

namespace {

pc::time timeOf(long hundredths) {
  hundredths %= 24L * 3600 * 100;
  pc::time t{};
  t.ti_hour = static_cast<unsigned char>(hundredths / 360000);
  t.ti_min = static_cast<unsigned char>(hundredths / 6000 % 60);
  t.ti_sec = static_cast<unsigned char>(hundredths / 100 % 60);
  t.ti_hund = static_cast<unsigned char>(hundredths % 100);
  return t;
}

std::string gga(long hundredths, double lat, double lon) {
  char body[128];
  const long s = hundredths / 100;
  const double latMin = (lat - std::floor(lat)) * 60, lonMin = (lon - std::floor(lon)) * 60;
  std::snprintf(body, sizeof body,
                "GPGGA,%02ld%02ld%02ld.00,%02d%08.5f,N,%03d%08.5f,E,1,09,0.9,%.1f,M,47.0,M,,",
                s / 3600 % 24, s / 60 % 60, s % 60, static_cast<int>(lat), latMin,
                static_cast<int>(lon), lonMin, 120.0 + std::sin(hundredths / 5000.0) * 3);
  return nmeaWithChecksum(body);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_datafile FILE MEGABYTES\n");
    return 2;
  }
  const long long want = static_cast<long long>(std::atof(argv[2]) * 1024 * 1024);
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  const MeterModel& model = modelById(ModelId::VX57);
  LoggerSettings settings;
  settings.stategps = 1;
  SurveySetup setup;
  setup.instrumentMode = setup.instrumentModeSav = 0;
  setup.timeInc = 0.1f;
  setup.stationInc = 1.0f;
  setup.lineDir = 3;
  char rec[kRecordLength];
  long long size = 0;
  auto put = [&](const char* r, int n = 1) {
    std::fwrite(r, kRecordLength, static_cast<size_t>(n), f);
    size += static_cast<long long>(n) * kRecordLength;
  };
  formatIdentification(rec, model, settings, setup);
  put(rec);
  formatHeaderRecord(rec, "BENCH.R57", setup);
  put(rec);
  long t = 8L * 3600 * 100;  // 08:00:00.00
  int line = 0;
  double lat = 51.5, lon = 0.1;
  char group[8 * kRecordLength];
  for (long i = 0; size < want; ++i) {
    if (i % 2000 == 0) {
      std::snprintf(setup.surLine, sizeof setup.surLine, "%d", line++ % 10000);
      setup.startStation = 0.0f;
      char recs[4][kRecordLength];
      // The date of the line: from 1 March 2026 on, a day each midnight.
      const int day = 1 + static_cast<int>(t / (24L * 3600 * 100));
      formatLineRecords(recs, setup, pc::date{2026, static_cast<signed char>(day), 3}, timeOf(t));
      put(recs[0], 4);
      lat += 0.0001;
      lon = 0.1;
    }
    if (i % 10 == 0) {
      put(group, formatGpsGroup(group, sizeof group, gga(t, lat, lon).c_str(), timeOf(t)));
    }
    char rr[16];
    std::snprintf(rr, sizeof rr, "T$%+05ld", -(200 + (i * 37) % 400));
    formatReading(rec, model, rr, std::strlen(rr), 1, timeOf(t + 3));
    put(rec);
    if (i % 500 == 250) {
      formatComment(rec, "Fence", timeOf(t + 5));
      put(rec);
    }
    t += 10;
    lon += 0.1 / 111320.0 / std::cos(lat * M_PI / 180.0) * 10;
  }
  return std::fclose(f) == 0 ? 0 : 1;
}
