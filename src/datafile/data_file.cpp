#include "datafile/data_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafile_state.h"
#include "core/logger_settings.h"
#include "core/model.h"
#include "core/survey_setup.h"
#include "platform/machine/files.h"
#include "platform/machine/machine.h"
#include "records/record_format.h"

namespace {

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

int64_t nowMs() {
  return pc::backend().nowMs();
}

void putOut() {
  if (dat.unsyncedSinceMs < 0) dat.unsyncedSinceMs = nowMs();
}

// Syncs the records put out since the last sync, when the oldest of them
// went out kSyncAfterMs ago or more (or now: at once). A sync the disk
// refuses ends the run as a refused write does.
bool syncIfDue(bool now) {
  if (dat.held.refused) return false;
  if (dat.unsyncedSinceMs < 0 || !dat.fileptr) return true;
  if (!now && nowMs() - dat.unsyncedSinceMs < kSyncAfterMs) return true;
  dat.unsyncedSinceMs = -1;
  if (pc::fdatasync(dat.fileptr) == 0) return true;
  dat.held.refused = true;
  return false;
}

// The machine's flush of the held records (before a paint, or when due):
// false only when it was held records that the disk refused now.
bool flushHeld() {
  const bool held = dat.held.start >= 0;
  return flushRecords() || !held;
}
// After the paint that showed them (or when due): the sync, which would
// otherwise hold the paint up for as long as the disk takes.
void syncAfterPaint() {
  syncIfDue(false);
}

int64_t dueMs() {
  int64_t due = dat.held.start < 0 ? -1 : dat.held.sinceMs + pc::kHeldWritesMs;
  if (dat.unsyncedSinceMs >= 0 && dat.fileptr && !dat.held.refused) {
    const int64_t sync = dat.unsyncedSinceMs + kSyncWithinMs;
    if (due < 0 || sync < due) due = sync;
  }
  return due;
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
// boundary and every whole record stays. Returns where the file now ends.
long dropPartialRecord(long start, size_t len) {
  pc::FILE* f = dat.fileptr;
  pc::fflush(f);
  pc::fseek(f, 0, SEEK_END);  // left at the end, where the run stops
  long size = pc::ftell(f);
  if (size < start || size >= start + static_cast<long>(len)) return size;
  long whole = (size - start) / kRecordLength * kRecordLength;
  pc::chsize(f, start + whole);
  return start + whole;
}

// The disk refused [from, from + len): the file keeps its whole records,
// the screen goes back to what it showed of the held records that are in
// it, and the run is over.
void refused(long from, size_t len) {
  const long end = dat.fileptr ? dropPartialRecord(from, len) : from;
  pc::heldWritesRefused(end);
  dat.held = HeldRecords{};
  dat.held.refused = true;
}

// Writes whole records with one call. They go to the operating system at
// once, or, where the machine lets writes wait for what shows them, with
// the records held before them (see flushRecords).
bool putRecords(const char* recs, int count) {
  pc::FILE* f = dat.fileptr;
  if (!f || dat.held.refused) return false;
  size_t len = static_cast<size_t>(count) * kRecordLength;
  long start = pc::ftell(f);
  // The screen as it is (it shows nothing of these records yet) is kept,
  // so that a refusal at the paint can put it back.
  const bool hold = pc::writesMayWait() && start >= 0 && pc::keepScreenBeforeWrite(start);
  bool ok = start >= 0 && pc::fwrite(recs, 1, len, f) == len && (hold || pc::fflush(f) == 0);
  if (ok && hold) {
    if (dat.held.start < 0) {
      dat.held.start = start;
      dat.held.sinceMs = nowMs();
    }
    dat.held.bytes += len;
    return true;
  }
  if (ok) {
    if (dat.held.start >= 0) pc::heldWritesOut();  // the held ones went out with these
    dat.held.start = -1;
    dat.held.bytes = 0;
    putOut();
    return syncIfDue(false);
  }
  if (start >= 0) {
    const long from = dat.held.start >= 0 ? dat.held.start : start;
    refused(from, static_cast<size_t>(start - from) + len);
  }
  return false;
}

// After a run's reopen point the file goes on after its last whole record:
// a record cut short at its end (the disk took only part of a write) would
// put every record after it out of step.
bool positionAfterWholeRecords() {
  pc::FILE* f = dat.fileptr;
  if (pc::fseek(f, 0, SEEK_END) != 0) return false;
  const long size = pc::ftell(f);
  if (size < 0) return false;
  const long whole = size - size % kRecordLength;
  if (whole == size) return true;
  putOut();
  return pc::chsize(f, whole) == 0;
}

// Every kReopenAfter records the file is closed, which puts it on the disk,
// and opened again at its end.
bool countRecords(int count) {
  dat.iback = static_cast<int16_t>(dat.iback + count);
  if (dat.iback <= kReopenAfter) return true;
  return reopenDataFile();
}

}  // namespace

bool reopenDataFile() {
  if (!flushRecords()) return false;
  bool ok = pc::fcommit(dat.fileptr) == 0;
  ok = pc::fclose(dat.fileptr) == 0 && ok;
  if (ok) dat.unsyncedSinceMs = -1;
  dat.fileptr = pc::fopen(dat.datafile, "r+b");
  dat.iback = 0;
  if (!dat.fileptr) return false;
  return positionAfterWholeRecords() && ok;
}

bool openDataFileForRun() {
  if (dat.fileptr) closeDataFile();
  dat.held = HeldRecords{};
  dat.unsyncedSinceMs = -1;
  pc::setHeldWrites({flushHeld, dueMs, syncAfterPaint});
  dat.fileptr = pc::fopen(dat.datafile, "w+b");
  dat.iback = 0;
  dat.gpsend = -1;
  // The file's name is on the disk before its records are.
  if (dat.fileptr) pc::syncFolder();
  return dat.fileptr != nullptr;
}

bool closeDataFile() {
  if (!dat.fileptr) return true;
  bool ok = flushRecords();
  ok = pc::fcommit(dat.fileptr) == 0 && ok;
  ok = pc::fclose(dat.fileptr) == 0 && ok;
  dat.fileptr = nullptr;
  dat.unsyncedSinceMs = -1;
  return ok;
}

bool flushRecords() {
  if (dat.held.start < 0) return !dat.held.refused;
  const HeldRecords held = dat.held;
  pc::FILE* f = dat.fileptr;
  if (f && pc::fflush(f) == 0) {
    dat.held = HeldRecords{};
    pc::heldWritesOut();
    putOut();
    return true;
  }
  refused(held.start, held.bytes);
  return false;
}

bool syncRecords() {
  const bool out = flushRecords();
  return syncIfDue(true) && out;
}

bool recordsRefused() {
  return dat.held.refused;
}

bool writeRecord(const char* rec) {
  if (!putRecords(rec, 1)) return false;
  return countRecords(1);
}

bool writeHeader() {
  char rec[kRecordLength];
  formatIdentification(rec, thisModel(), cfg, survey);
  if (!writeRecord(rec)) return false;
  formatHeaderRecord(rec, dat.datafile, survey);
  return writeRecord(rec);
}

bool writeNewLine() {
  pc::date d{};
  pc::getdate(&d);
  char recs[4][kRecordLength];
  padLineName();
  formatLineRecords(recs, survey, d, now());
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
  formatReading(rec, thisModel(), rr, strnlen(rr, kRecordLength), place, taken);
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
bool writegps(const char* sentence, pc::time stamp) {
  if (!dat.fileptr || recordsRefused()) return false;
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
        if (!flushRecords()) return false;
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
  std::string group(static_cast<size_t>(std::strlen(sentence) / kGpsPiece + 2) * kRecordLength,
                    ' ');
  int count = formatGpsGroup(group.data(), group.size(), sentence, stamp);
  if (!putRecords(group.data(), count)) return false;
  dat.gpsend = pc::ftell(dat.fileptr);
  if (dat.gpsend < replacedEnd && (!flushRecords() || (fileSize(dat.fileptr) == replacedEnd &&
                                                       pc::chsize(dat.fileptr, dat.gpsend) != 0)))
    return false;
  if (dat.gpsend < replacedEnd) putOut();  // a shorter file is a change for the disk too
  return countRecords(count);
}

bool readRecordAt(long pos, char* rec) {
  pc::FILE* f = dat.fileptr;
  if (!f || !flushRecords() || pos < 0 || pc::fseek(f, pos, SEEK_SET) != 0) return false;
  bool whole = pc::fread(rec, 1, kRecordLength, f) == static_cast<size_t>(kRecordLength);
  pc::fseek(f, pos, SEEK_SET);
  return whole;
}

bool markDeleted(long pos) {
  pc::FILE* f = dat.fileptr;
  if (!f || !flushRecords() || !wholeRecordAt(f, pos) || pc::fseek(f, pos, SEEK_SET) != 0)
    return false;
  bool ok = pc::fputs("X", f) == 0 && pc::fflush(f) == 0;
  if (ok) putOut();
  pc::fseek(f, pos, SEEK_SET);
  return ok;
}
