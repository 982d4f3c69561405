#include "records/record_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafile_state.h"
#include "core/logger_settings.h"
#include "core/model.h"
#include "core/survey_setup.h"
#include "platform/machine/files.h"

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

// The survey line name is kept blank-padded to 8 characters.
void padLineName() {
  char* s = survey.surLine;
  size_t len = std::strlen(s);
  if (len >= 8) return;
  std::memset(s + len, ' ', 8 - len);
  s[8] = 0;
}

pc::time now() {
  pc::time t{};
  pc::gettime(&t);
  return t;
}

long fileSize(pc::FILE* f) {
  long here = pc::ftell(f);
  pc::fseek(f, 0, SEEK_END);
  long size = pc::ftell(f);
  pc::fseek(f, here, SEEK_SET);
  return size;
}

bool wholeRecordAt(pc::FILE* f, long pos) {
  return pos >= 0 && pos + kRecordLength <= fileSize(f);
}

// After a refused write of len bytes at start: whatever part of the last
// record reached the disk is cut off again, so the file ends on a record
// boundary and every whole record stays.
void dropPartialRecord(long start, size_t len) {
  pc::FILE* f = dat.fileptr;
  pc::fflush(f);
  pc::fseek(f, 0, SEEK_END);
  long size = pc::ftell(f);
  if (size < start || size >= start + static_cast<long>(len)) return;
  long whole = (size - start) / kRecordLength * kRecordLength;
  pc::chsize(f, start + whole);
}

// Writes whole records with one call and hands them to the operating system.
bool putRecords(const char* recs, int count) {
  pc::FILE* f = dat.fileptr;
  if (!f) return false;
  size_t len = static_cast<size_t>(count) * kRecordLength;
  long start = pc::ftell(f);
  bool ok = start >= 0 && pc::fwrite(recs, 1, len, f) == len && pc::fflush(f) == 0;
  if (!ok && start >= 0) dropPartialRecord(start, len);
  return ok;
}

// Every kReopenAfter records the file is closed, which puts it on the disk,
// and opened again at its end.
bool reopenDataFile() {
  bool ok = pc::fcommit(dat.fileptr) == 0;
  ok = pc::fclose(dat.fileptr) == 0 && ok;
  dat.fileptr = pc::fopen(dat.datafile, "r+b");
  dat.iback = 0;
  if (!dat.fileptr) return false;
  return pc::fseek(dat.fileptr, 0, SEEK_END) == 0 && ok;
}

bool countRecords(int count) {
  dat.iback = static_cast<int16_t>(dat.iback + count);
  if (dat.iback <= kReopenAfter) return true;
  return reopenDataFile();
}

}  // namespace

// --- building records --------------------------------------------------------

void formatTimeOfDay(char* out, const pc::time& t) {
  putTwoDigits(out, t.ti_hour);
  putTwoDigits(out + 2, t.ti_min);
  putTwoDigits(out + 4, t.ti_sec);
  putTwoDigits(out + 6, t.ti_hund);
}

void formatIdentification(char* rec) {
  blankRecord(rec);
  putText(rec, thisModel().identification, 12);
  putText(rec + 12, cfg.stategps == 0 ? "GRD" : "GPS", 3);
  const int values[4] = {cfg.unitType, survey.dipole, survey.instrumentMode, survey.component};
  for (int i = 0; i < 4; ++i)
    rec[15 + i] = values[i] >= 0 && values[i] <= 9 ? static_cast<char>('0' + values[i]) : '*';
}

void formatHeaderRecord(char* rec) {
  blankRecord(rec);
  rec[0] = 'H';
  char base[14];
  std::snprintf(base, sizeof base, "%s", dat.datafile);
  if (char* dot = std::strchr(base, '.')) *dot = 0;
  putText(rec + 2, base, 9);
  switch (survey.instrumentModeSav) {
    case 0:
      putNumber(rec + 11, 7, 3, survey.timeInc);
      break;
    case 1:
      putNumber(rec + 11, 7, 3, survey.stationInc);
      break;
    case 2:
      putInteger(rec + 11, 7, survey.sampperread);
      break;
    default:
      break;
  }
}

void formatLineRecords(char (*recs)[kRecordLength], const pc::date& d, const pc::time& t) {
  padLineName();
  char* line = recs[0];
  blankRecord(line);
  line[0] = 'L';
  putText(line + 1, survey.surLine, 8);

  char* start = recs[1];
  blankRecord(start);
  start[0] = 'B';
  putNumber(start + 1, 11, 2, survey.startStation);

  char* dir = recs[2];
  blankRecord(dir);
  dir[0] = 'A';
  dir[1] = directionLetter(survey.lineDir);
  putNumber(dir + 8, 11, 3, survey.stationInc);

  char* when = recs[3];
  blankRecord(when);
  when[0] = 'Z';
  putTwoDigits(when + 1, d.da_mon);
  putTwoDigits(when + 3, d.da_day);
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
  putInteger(when + 19, 2, t.ti_hund);
}

void formatReading(char* rec, const char* rr, size_t len, int place, const pc::time& t) {
  blankRecord(rec);
  size_t n = std::min(len, static_cast<size_t>(thisModel().stringLength));
  std::memcpy(rec, rr, n);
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

int formatGpsGroup(char* out, size_t capacity, const char* sss, const pc::time& czasstamp) {
  size_t len = std::strlen(sss);
  int full = static_cast<int>(len / kPiece);
  int count = full + 2;  // the rest, even when empty, and the time stamp
  if (capacity < static_cast<size_t>(count) * kRecordLength) return 0;
  for (int i = 0; i <= full; ++i) {
    char* rec = out + static_cast<size_t>(i) * kRecordLength;
    blankRecord(rec);
    rec[0] = i == 0 && full > 0 ? '@' : '#';
    size_t from = static_cast<size_t>(i) * kPiece;
    std::memcpy(rec + 1, sss + from, std::min(static_cast<size_t>(kPiece), len - from));
  }
  char* stamp = out + static_cast<size_t>(full + 1) * kRecordLength;
  blankRecord(stamp);
  stamp[0] = '!';
  formatTimeOfDay(stamp + 13, czasstamp);
  return count;
}

// --- the open data file ------------------------------------------------------

bool openDataFileForRun() {
  if (dat.fileptr) closeDataFile();
  dat.fileptr = pc::fopen(dat.datafile, "w+b");
  dat.iback = 0;
  dat.gpsend = -1;
  return dat.fileptr != nullptr;
}

bool closeDataFile() {
  if (!dat.fileptr) return true;
  bool ok = pc::fcommit(dat.fileptr) == 0;
  ok = pc::fclose(dat.fileptr) == 0 && ok;
  dat.fileptr = nullptr;
  return ok;
}

bool writeRecord(const char* rec) {
  if (!putRecords(rec, 1)) return false;
  return countRecords(1);
}

bool writeHeader() {
  char rec[kRecordLength];
  formatIdentification(rec);
  if (!writeRecord(rec)) return false;
  formatHeaderRecord(rec);
  return writeRecord(rec);
}

bool writeNewLine() {
  pc::date d{};
  pc::getdate(&d);
  char recs[4][kRecordLength];
  formatLineRecords(recs, d, now());
  for (const char* rec : recs)
    if (!writeRecord(rec)) return false;
  return true;
}

bool writeNewStation() {
  char rec[kRecordLength];
  formatStation(rec, survey.currStation, now());
  return writeRecord(rec);
}

bool writeReadingRecord(const char* rr, int place, const pc::time& taken) {
  char rec[kRecordLength];
  formatReading(rec, rr, strnlen(rr, kRecordLength), place, taken);
  return writeRecord(rec);
}

bool writeCommentRecord(const char* text, const pc::time& ended) {
  char rec[kRecordLength];
  formatComment(rec, text, ended);
  return writeRecord(rec);
}

// Placement of a group by gpsster: -1 before the first group, 1 after a
// recorded reading, 2 after the first group that followed it, 0 while each
// new group replaces the last kept one (manual mode only). A group replaces
// its predecessor only when nothing but GPS records were written after it;
// a comment, line or station record written in between stays, and the new
// group is kept after it. A group shorter than the one it replaces cuts the
// file after itself: the older group's last records would otherwise stay
// behind it, and read as a group of their own once a reopen or the end of
// the run leaves them there.
bool writegps(const char* sss, pc::time czasstamp, int dl) {
  (void)dl;  // the format has one record length
  if (!dat.fileptr) return false;
  const bool manualMode = survey.instrumentModeSav == 2;
  long here = pc::ftell(dat.fileptr);
  long replacedEnd = -1;  // end of the group being replaced
  switch (dat.gpsster) {
    case -1:
      ++dat.recordgps;
      dat.gpsplace = here;
      dat.gpsster = manualMode ? 0 : -1;
      break;
    case 0:
      if (here == dat.gpsend) {
        replacedEnd = here;
        pc::fseek(dat.fileptr, dat.gpsplace, SEEK_SET);
      } else {
        ++dat.recordgps;
        dat.gpsplace = here;
      }
      break;
    case 1:
      ++dat.recordgps;
      dat.gpsster = 2;
      break;
    default:
      ++dat.recordgps;
      dat.gpsplace = here;
      dat.gpsster = manualMode ? 0 : 2;
      break;
  }
  std::string group(static_cast<size_t>(std::strlen(sss) / kPiece + 2) * kRecordLength, ' ');
  int count = formatGpsGroup(group.data(), group.size(), sss, czasstamp);
  if (!putRecords(group.data(), count)) return false;
  dat.gpsend = pc::ftell(dat.fileptr);
  if (dat.gpsend < replacedEnd && fileSize(dat.fileptr) == replacedEnd &&
      pc::chsize(dat.fileptr, dat.gpsend) != 0)
    return false;
  return countRecords(count);
}

bool readRecordAt(long pos, char* rec) {
  pc::FILE* f = dat.fileptr;
  if (!f || pos < 0 || pc::fseek(f, pos, SEEK_SET) != 0) return false;
  bool whole = pc::fread(rec, 1, kRecordLength, f) == static_cast<size_t>(kRecordLength);
  pc::fseek(f, pos, SEEK_SET);
  return whole;
}

bool markDeleted(long pos) {
  pc::FILE* f = dat.fileptr;
  if (!f || !wholeRecordAt(f, pos) || pc::fseek(f, pos, SEEK_SET) != 0) return false;
  bool ok = pc::fputs("X", f) == 0 && pc::fflush(f) == 0;
  pc::fseek(f, pos, SEEK_SET);
  return ok;
}
