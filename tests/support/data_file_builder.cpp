/*
 * Builds the bytes of a logger data file in memory by running the logger's own record formatters
 * over the global settings and survey state. Construction resets that state and writes the
 * identification and header records; later calls append whole records in call order. Line settings
 * stay in the shared survey state until changed, so one builder's construction also resets what
 * another formats from. The free functions make the times, dates and GGA sentences to feed in.
 */
#include "data_file_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/datafile_state.h"
#include "core/logger_settings.h"
#include "core/model.h"
#include "core/nmea_sentence.h"
#include "core/state.h"
#include "core/survey_setup.h"
#include "records/record_format.h"
#include "records/record_layout.h"

DataFileBuilder::DataFileBuilder(bool gps, int mode) {
  resetState();
  cfg.stategps = gps ? 1 : 0;
  survey.instrumentMode = survey.instrumentModeSav = static_cast<int16_t>(mode);
  std::strcpy(dat.datafile, "030509A.R57");
  char rec[kRecordLength];
  // The formatters read the globals, so mode and file name must be set by now.
  formatIdentification(rec, thisModel(), cfg, survey);
  add(rec);
  formatHeaderRecord(rec, dat.datafile, survey);
  add(rec);
}

// Here n counts records, not bytes; the length is explicit, so records need no terminating NUL.
void DataFileBuilder::add(const char* recs, int n) {
  bytes.append(recs, static_cast<size_t>(n) * kRecordLength);
}

void DataFileBuilder::line(const pc::date& d, const pc::time& t) {
  char recs[4][kRecordLength];
  formatLineRecords(recs, survey, d, t);
  add(recs[0], 4);
}

void DataFileBuilder::line(const char* name, int dir, float start, float inc, const pc::date& d,
                           const pc::time& t) {
  // Pads with blanks to eight characters: "5" gets seven.
  std::snprintf(survey.surLine, sizeof survey.surLine, "%-8s", name);
  survey.lineDir = static_cast<int16_t>(dir);
  survey.startStation = start;
  survey.stationInc = inc;
  line(d, t);
}

void DataFileBuilder::reading(const std::string& rr, const pc::time& t, int place) {
  char rec[kRecordLength];
  // Without a '\r', find gives npos and min falls back to the whole length; "12\r\n" passes 2.
  formatReading(rec, thisModel(), rr.data(), std::min(rr.find('\r'), rr.size()), place, t);
  add(rec);
}

void DataFileBuilder::comment(const char* text, const pc::time& t) {
  char rec[kRecordLength];
  formatComment(rec, text, t);
  add(rec);
}

void DataFileBuilder::station(float s, const pc::time& t) {
  char rec[kRecordLength];
  formatStation(rec, s, t);
  add(rec);
}

void DataFileBuilder::gps(const std::string& sentence, const pc::time& t) {
  char buf[16 * kRecordLength];
  add(buf, formatGpsGroup(buf, sizeof buf, sentence.c_str(), t));
}

pc::time timeOfDay(int h, int m, int s, int hundredths) {
  // The initializer order is minute, hour, hundredths, second.
  return pc::time{static_cast<unsigned char>(m), static_cast<unsigned char>(h),
                  static_cast<unsigned char>(hundredths), static_cast<unsigned char>(s)};
}

pc::date dayOf(int year, int month, int day) {
  return pc::date{static_cast<int16_t>(year), static_cast<signed char>(day),
                  static_cast<signed char>(month)};
}

std::string ggaSentence(int h, int m, int s, double lat, double lon, int quality,
                        int minuteDecimals) {
  const double a = std::fabs(lat), o = std::fabs(lon);
  // Two minute digits, the point and the decimals: with 4 decimals the width is 7, so longitude
  // -7.125 prints as 00707.5000,W.
  const int w = minuteDecimals + 3;
  char body[160];
  std::snprintf(body, sizeof body,
                "GPGGA,%02d%02d%02d.00,%02d%0*.*f,%c,%03d%0*.*f,%c,%d,08,1.1,50.0,M,,M,,", h, m, s,
                static_cast<int>(a), w, minuteDecimals, (a - static_cast<int>(a)) * 60,
                lat < 0 ? 'S' : 'N', static_cast<int>(o), w, minuteDecimals,
                (o - static_cast<int>(o)) * 60, lon < 0 ? 'W' : 'E', quality);
  return nmeaWithChecksum(body);
}
