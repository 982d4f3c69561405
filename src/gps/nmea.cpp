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
constexpr int kStoreLast = 198;         // last index of bufgps that takes a byte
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
  pc::gettime(&gps.czas);
}

// No sentence came in time: what was gathered is dropped, and the cells say so.
void timeOut() {
  gps.i = -1;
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
    gps.znaczek = static_cast<int16_t>(gps.znaczek == 223 ? 220 : 223);
    showGpsMarker(at, gps.znaczek);
    if (c.hasSats) {
      gps.satel = static_cast<int16_t>(c.sats < 0 ? -1 : c.sats > 99 ? 99 : c.sats);
      showGpsSats(at, c.sats);
      if (c.sats == 0 || gps.isgsa == 0) showGpsNoPdop(at);
    } else {
      showGpsZeroSats(at);
    }
    if (c.hasFix) showGpsFix(at, c.fix);
    if (state == kRecording) {
      stored = writegps(sentence, gps.czas);
      if (stored) showGpsCount(at, dat.recordgps);
    }
  }
  if (c.gsa) {
    gps.isgsa = 1;
    if (c.hasPdop) showGpsPdop(at, c.pdop);
  }
  return stored;
}

// The sentence ends at the line feed just taken: its text is everything
// before it, less a carriage return where there is one, cut to
// kGpsSentenceMax characters.
void endSentence(bool lineFeedStored) {
  int end = lineFeedStored ? gps.i - 1 : gps.i;
  if (end > 1 && gps.bufgps[end - 1] == '\r') --end;
  if (end > kGpsSentenceMax) end = kGpsSentenceMax;
  gps.bufgps[end] = 0;
}

// One byte; true when it completed a sentence (left in bufgps).
bool take(int c) {
  if (c == '$') {
    gps.bufgps[0] = '$';
    gps.i = 1;
    return false;
  }
  if (gps.i < 1) return false;  // before the first "$"
  bool stored = false;
  if (gps.i <= kStoreLast) {
    gps.bufgps[gps.i++] = static_cast<char>(c);
    stored = true;
  }
  if (c != '\n') return false;
  endSentence(stored);
  gps.i = -1;
  return true;
}

}  // namespace

long gpsTicksSince(long from, long to) {
  long d = to - from;
  if (d < 0) d += kTicksPerDay;
  // A clock set back by hand: the wait counts as over rather than endless.
  return d < 0 || d > kTicksPerDay ? kTicksPerDay : d;
}

int getgpscolumn(const char* sss, int numcol, int delim, char* result, size_t size) {
  if (numcol < 1 || size == 0) return 0;
  const char* from = sss;
  for (int seen = 1; seen < numcol; ++seen) {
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
  char robol[kColumn];
  if (c.gga) {
    if (getgpscolumn(sentence, 8, ',', robol, sizeof robol)) {
      c.hasSats = true;
      c.sats = std::strtol(robol, nullptr, 10);
    }
    if (getgpscolumn(sentence, 7, ',', robol, sizeof robol)) {
      c.hasFix = true;
      c.fix = robol[0] == '1' ? 'A' : 'D';
    }
  }
  char result[kColumn] = {};
  if (c.gsa && getgpscolumn(sentence, 16, ',', result, sizeof result)) {
    c.hasPdop = true;
    c.pdop = fieldValue(result);
  }
  return c;
}

void startgps() {
  gps.i = -1;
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
      if (!handle(gps.bufgps, state)) gps.refused = true;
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
    gps.i = -1;
    gps.waiting = false;
    gps.lastOpen = now;
  }
}

void flushgps() {
  pc::FlushReceiveBuffer(port());
  gps.i = -1;
  gps.waiting = false;
}
