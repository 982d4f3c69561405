#include "gps/nmea.h"

#include <cstdlib>
#include <cstring>

#include "core/datafile_state.h"
#include "core/gps_state.h"
#include "core/logger_settings.h"
#include "core/logging_run.h"
#include "core/port_binding.h"
#include "core/reading_decode.h"
#include "datafile/data_file.h"
#include "gps/gps_cells.h"
#include "platform/machine/clock.h"
#include "platform/machine/serial.h"

namespace {

constexpr long kTicksPerDay = 1573040;  // the BIOS count restarts at midnight
constexpr int kStoreLast = 198;         // last index of sentence that takes a byte
constexpr size_t kColumn = 13;          // column buffers: 12 characters and the terminator
// A peer that sends faster than any receiver (a pseudo-terminal fed from a
// file) is served in parts, so that the logging loop still gets its turn.
constexpr int kBytesPerCall = 4096;

int port() {
  return cfg.portTypeGps;
}

long ticks() {
  return pc::biostime(0, 0);
}

void beginWait(long now) {
  gps.waiting = true;
  gps.waitStart = now;
  pc::gettime(&gps.stamp);
}

// No sentence came in time: what was gathered is dropped, and the cells say so.
void timeOut() {
  gps.next = -1;
  gps.waiting = false;
  if (!gps.quietShown) showNoGps(gps.cells);
  gps.quietShown = true;
}

// One whole sentence, from its "$", without its line end.
bool handle(const char* sentence, LoggingState state) {
  const GpsColumns c = gpsColumns(sentence);
  const GpsCells& at = gps.cells;
  bool stored = true;
  if (c.gga) {
    gps.activityGlyph = static_cast<int16_t>(gps.activityGlyph == 223 ? 220 : 223);
    showGpsMarker(at, gps.activityGlyph);
    if (c.hasSats) {
      gps.satellites = static_cast<int16_t>(c.sats < 0 ? -1 : c.sats > 99 ? 99 : c.sats);
      showGpsSats(at, c.sats);
      if (c.sats == 0 || gps.gsaSeen == 0) showGpsNoPdop(at);
    } else {
      showGpsZeroSats(at);
    }
    if (c.hasFix) showGpsFix(at, c.fix);
    if (state == kRecording) {
      stored = writegps(sentence, gps.stamp);
      if (stored) showGpsCount(at, dat.recordgps);
    }
  }
  if (c.gsa) {
    gps.gsaSeen = 1;
    if (c.hasPdop) showGpsPdop(at, c.pdop);
  }
  return stored;
}

// The sentence ends at the line feed just taken: its text is everything
// before it, less a carriage return where there is one, cut to
// kGpsSentenceMax characters.
void endSentence(bool lineFeedStored) {
  int end = lineFeedStored ? gps.next - 1 : gps.next;
  if (end > 1 && gps.sentence[end - 1] == '\r') --end;
  if (end > kGpsSentenceMax) end = kGpsSentenceMax;
  gps.sentence[end] = 0;
}

// One byte; true when it completed a sentence (left in sentence).
bool take(int c) {
  if (c == '$') {
    gps.sentence[0] = '$';
    gps.next = 1;
    return false;
  }
  if (gps.next < 1) return false;  // before the first "$"
  bool stored = false;
  if (gps.next <= kStoreLast) {
    gps.sentence[gps.next++] = static_cast<char>(c);
    stored = true;
  }
  if (c != '\n') return false;
  endSentence(stored);
  gps.next = -1;
  return true;
}

}  // namespace

long gpsTicksSince(long from, long to) {
  long d = to - from;
  if (d < 0) d += kTicksPerDay;
  // A clock set back by hand: the wait counts as over rather than endless.
  return d < 0 || d > kTicksPerDay ? kTicksPerDay : d;
}

int sentenceColumn(const char* sentence, int number, int delim, char* result, size_t size) {
  if (number < 1 || size == 0) return 0;
  const char* from = sentence;
  for (int seen = 1; seen < number; ++seen) {
    from = std::strchr(from, delim);
    if (!from) return 0;
    ++from;
  }
  const char* to = std::strchr(from, delim);
  size_t len = to ? static_cast<size_t>(to - from) : std::strlen(from);
  if (len > size - 1) len = size - 1;
  std::memcpy(result, from, len);
  result[len] = 0;
  return 1;
}

GpsColumns gpsColumns(const char* sentence) {
  GpsColumns c;
  c.gga = std::strstr(sentence, "GGA") != nullptr;
  c.gsa = std::strstr(sentence, "GSA") != nullptr;
  char column[kColumn];
  if (c.gga) {
    if (sentenceColumn(sentence, 8, ',', column, sizeof column)) {
      c.hasSats = true;
      c.sats = std::strtol(column, nullptr, 10);
    }
    if (sentenceColumn(sentence, 7, ',', column, sizeof column)) {
      c.hasFix = true;
      c.fix = column[0] == '1' ? 'A' : 'D';
    }
  }
  char result[kColumn] = {};
  if (c.gsa && sentenceColumn(sentence, 16, ',', result, sizeof result)) {
    c.hasPdop = true;
    c.pdop = fieldValue(result);
  }
  return c;
}

void startgps() {
  gps.next = -1;
  gps.waiting = false;
  gps.quietShown = false;
  gps.refused = false;
  gps.lastByte = gps.lastOpen = ticks();
}

int readgps(LoggingState state) {
  long now = ticks();
  if (!gps.waiting) beginWait(now);
  bool afterSentence = false;
  int budget = kBytesPerCall;
  for (int n = pc::BytesInReceiveBuffer(port()); n > 0 && budget > 0; --budget) {
    int c = pc::GetByte(port());
    if (c < 0) break;
    gps.lastByte = now;
    afterSentence = take(c);
    if (afterSentence) {
      gps.quietShown = false;
      if (!handle(gps.sentence, state)) gps.refused = true;
      now = ticks();
      gps.lastByte = now;
      gps.waiting = false;
    }
    if (--n == 0) n = pc::BytesInReceiveBuffer(port());
    // The time stamp of a sentence is when the wait for it began: here,
    // at the end of the one before.
    if (n > 0 && !gps.waiting) beginWait(now);
  }
  if (gps.refused) return -1;
  // Bytes that never make a sentence (a receiver at another speed) end the
  // wait as silence does.
  if (gps.waiting && gpsTicksSince(gps.waitStart, now) > kGpsQuietTicks) {
    timeOut();
    beginWait(now);
    return 0;
  }
  return afterSentence && !gps.waiting ? 1 : 0;
}

void watchgps(LoggingState state) {
  (void)state;
  const long now = ticks();
  const long quiet = gpsTicksSince(gps.lastByte, now);
  if (quiet > kGpsQuietTicks && !gps.quietShown) timeOut();
  if (quiet > kGpsReopenTicks && gpsTicksSince(gps.lastOpen, now) > kGpsReopenTicks) {
    // A receiver unplugged and plugged in again is a new device: only an
    // open finds it.
    openClosePortGps(0);
    openClosePortGps(1);
    pc::CdrvSetTimerResolution(port(), 1);
    pc::SetTimeout(port(), 30);
    gps.next = -1;
    gps.waiting = false;
    gps.lastOpen = now;
  }
}

void flushgps() {
  pc::FlushReceiveBuffer(port());
  gps.next = -1;
  gps.waiting = false;
}
