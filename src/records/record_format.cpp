/*
 * Builds the survey file's records in memory from plain values. A builder first lays down 21
 * blanks and a line feed with blankRecord, then small field helpers write at fixed columns, so
 * what they leave alone stays blank. That order matters: blanking later would wipe the fields. The
 * helpers write no terminator and keep to their width, showing '*' for numbers that do not fit.
 * The columns must agree with those the parsers in record_reader.cpp read.
 */
#include "records/record_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kText = kRecordLength - 1;  // characters before the line feed
constexpr int kPiece = kGpsPiece;

void blankRecord(char* rec) {
  std::memset(rec, ' ', kText);
  rec[kText] = '\n';
}

// Copies up to width characters of s into the field; the rest stays as it is.
void putText(char* field, const char* s, int width) {
  for (int i = 0; i < width && s[i]; ++i) field[i] = s[i];
}

// A number printed into exactly width characters: decimals are given up
// before the field would grow, and a value too large even so shows as '*'.
void putNumber(char* field, int width, int decimals, double v) {
  // snprintf returns the full length even when buf cuts the text, so a huge value fails the width
  // test instead of passing as a shortened number. With width 7 and 3 decimals, 12345.678 takes 9
  // characters, then 8 with two decimals, and fits as "12345.7" with one.
  char buf[64];
  for (int d = decimals; d >= 0; --d) {
    int n = std::snprintf(buf, sizeof buf, "%*.*f", width, d, v);
    if (n == width) {
      std::memcpy(field, buf, static_cast<size_t>(width));
      return;
    }
  }
  std::memset(field, '*', static_cast<size_t>(width));
}

void putInteger(char* field, int width, long v) {
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%*ld", width, v);
  if (n == width)
    std::memcpy(field, buf, static_cast<size_t>(width));
  else
    std::memset(field, '*', static_cast<size_t>(width));
}

// "%02d" that never takes more than two places.
void putTwoDigits(char* field, int v) {
  // The range test comes first because a negative remainder would give a character below '0'.
  if (v < 0 || v > 99) {
    field[0] = field[1] = '*';
    return;
  }
  field[0] = static_cast<char>('0' + v / 10);
  field[1] = static_cast<char>('0' + v % 10);
}

char directionLetter(int lineDir) {
  static const char kLetters[4] = {'W', 'S', 'N', 'E'};
  return lineDir >= 0 && lineDir <= 3 ? kLetters[lineDir] : ' ';
}

}  // namespace

void formatTimeOfDay(char* out, const pc::time& t) {
  putTwoDigits(out, t.ti_hour);
  putTwoDigits(out + 2, t.ti_min);
  putTwoDigits(out + 4, t.ti_sec);
  putTwoDigits(out + 6, t.ti_hund);
}

void formatIdentification(char* rec, const MeterModel& model, const LoggerSettings& settings,
                          const SurveySetup& setup) {
  blankRecord(rec);
  putText(rec, model.identification, 12);
  putText(rec + 12, settings.stategps == 0 ? "GRD" : "GPS", 3);
  const int values[4] = {settings.unitType, setup.dipole, setup.instrumentMode, setup.component};
  // One column for each value, 15 to 18. A value of 10 would need two, so it becomes '*', which
  // the parser's digits() turns into -1.
  for (int i = 0; i < 4; ++i)
    rec[15 + i] = values[i] >= 0 && values[i] <= 9 ? static_cast<char>('0' + values[i]) : '*';
}

void formatHeaderRecord(char* rec, const char* fileName, const SurveySetup& setup) {
  blankRecord(rec);
  rec[0] = 'H';
  char base[14];
  std::snprintf(base, sizeof base, "%s", fileName);
  if (char* dot = std::strchr(base, '.')) *dot = 0;
  putText(rec + 2, base, 9);
  // The same 7 columns hold a time, a distance or a count, depending on the mode; a mode outside 0
  // to 2 leaves them blank.
  switch (setup.instrumentModeSav) {
    case 0:
      putNumber(rec + 11, 7, 3, setup.timeInc);
      break;
    case 1:
      putNumber(rec + 11, 7, 3, setup.stationInc);
      break;
    case 2:
      putInteger(rec + 11, 7, setup.sampperread);
      break;
    default:
      break;
  }
}

// recs must have room for four records. Their order L, B, A, Z is the one lineOrder() numbers 0 to
// 3, and gatherLine joins them into one group only while that number rises.
void formatLineRecords(char (*recs)[kRecordLength], const SurveySetup& setup, const pc::date& d,
                       const pc::time& t) {
  char* line = recs[0];
  blankRecord(line);
  line[0] = 'L';
  putText(line + 1, setup.surLine, 8);

  char* start = recs[1];
  blankRecord(start);
  start[0] = 'B';
  putNumber(start + 1, 11, 2, setup.startStation);

  char* dir = recs[2];
  blankRecord(dir);
  dir[0] = 'A';
  dir[1] = directionLetter(setup.lineDir);
  putNumber(dir + 8, 11, 3, setup.stationInc);

  char* when = recs[3];
  blankRecord(when);
  when[0] = 'Z';
  putTwoDigits(when + 1, d.da_mon);
  putTwoDigits(when + 3, d.da_day);
  // putInteger would pad a year such as 999 with a blank, so years without exactly four digits are
  // starred here instead.
  if (d.da_year >= 1000 && d.da_year <= 9999)
    putInteger(when + 5, 4, d.da_year);
  else
    std::memset(when + 5, '*', 4);
  putTwoDigits(when + 10, t.ti_hour);
  when[12] = ':';
  putTwoDigits(when + 13, t.ti_min);
  when[15] = ':';
  putTwoDigits(when + 16, t.ti_sec);
  when[18] = '.';
  // Hundredths are padded with a blank here: 5 gives " 5", where formatTimeOfDay writes "05".
  // digits() reads both as 5.
  putInteger(when + 19, 2, t.ti_hund);
}

void formatReading(char* rec, const MeterModel& model, const char* rr, size_t len, int place,
                   const pc::time& t) {
  blankRecord(rec);
  // The string has columns 0 to 11 and the time starts at 13, so stringLength has to stay within
  // 12. The bytes are copied by count, since a zero byte may be part of the reading.
  size_t n = std::min(len, static_cast<size_t>(model.stringLength));
  std::memcpy(rec, rr, n);
  // Must follow the copy: the place code replaces the first received byte.
  rec[0] = place >= 2 && place <= 6 ? static_cast<char>('0' + place) : 'T';
  formatTimeOfDay(rec + 13, t);
}

void formatComment(char* rec, const char* text, const pc::time& t) {
  blankRecord(rec);
  rec[0] = 'C';
  putText(rec + 1, text, 11);
  formatTimeOfDay(rec + 13, t);
}

void formatStation(char* rec, float station, const pc::time& t) {
  blankRecord(rec);
  rec[0] = 'S';
  putNumber(rec + 1, 11, 2, station);
  formatTimeOfDay(rec + 13, t);
}

int formatGpsGroup(char* out, size_t capacity, const char* sentence, const pc::time& stamp) {
  size_t len = std::strlen(sentence);
  int full = static_cast<int>(len / kPiece);
  // A sentence of 45 characters has full = 2 and gives four records: 20, 20 and 5 characters, then
  // the stamp. One of 40 also gives four, the third piece being blank. The capacity test needs 88
  // bytes for either, and when it fails nothing has been written.
  int count = full + 2;  // the rest, even when empty, and the time stamp
  if (capacity < static_cast<size_t>(count) * kRecordLength) return 0;
  for (int i = 0; i <= full; ++i) {
    char* rec = out + static_cast<size_t>(i) * kRecordLength;
    blankRecord(rec);
    // '@' is used only when another piece follows. A sentence under 20 characters has full = 0 and
    // begins with '#', so readers must accept '#' as the start of a group.
    rec[0] = i == 0 && full > 0 ? '@' : '#';
    size_t from = static_cast<size_t>(i) * kPiece;
    std::memcpy(rec + 1, sentence + from, std::min(static_cast<size_t>(kPiece), len - from));
  }
  char* last = out + static_cast<size_t>(full + 1) * kRecordLength;
  blankRecord(last);
  last[0] = '!';
  formatTimeOfDay(last + 13, stamp);
  return count;
}
