#include "acquisition/logging.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "acquisition/curves.h"
#include "acquisition/logging_screen.h"
#include "acquisition/meter_decode.h"
#include "acquisition/ports.h"
#include "acquisition/standby.h"
#include "core/datafile_state.h"
#include "core/decoded_reading.h"
#include "core/logger_settings.h"
#include "core/logging_run.h"
#include "core/model.h"
#include "core/survey_setup.h"
#include "datafile/data_file.h"
#include "datafile/disk_space.h"
#include "display/curve_plot.h"
#include "display/display_data.h"
#include "display/display_options.h"
#include "display/graph_bar.h"
#include "display/graph_screen.h"
#include "gps/nmea.h"
#include "platform/machine/bios.h"
#include "platform/machine/clock.h"
#include "platform/machine/console.h"
#include "platform/machine/files.h"
#include "platform/machine/graphics.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/machine.h"
#include "platform/machine/serial.h"
#include "records/station_count.h"
#include "screen/crt.h"
#include "screen/gen.h"
#include "settings/survey_file.h"

namespace {

// What one cycle of the loop works on.
struct Cycle {
  char text[21] = {};  // the meter's string, as it came
  int length = 0;      // ... its characters
  pc::time taken{};    // time of day the string had come
  long takenMs = -1;   // ... on the machine's millisecond clock
  DecodedReading reading;
};

// Timed polling at 0.1 s: Monitoring, Stand-by and Manual mode.
const long kPollMs = 100;
// How long a timed pass waits for a string after its interval has ended
// (the meter port's receive time-out) before the test's re-reads take over.
const long kStringWaitMs = 165;

// The loop's own bookkeeping.
struct Loop {
  LoggingState state = kMonitoring;
  long intervalMs = kPollMs;  // timed polling: the time between readings
  long due = 0;               // ... the moment the current interval ends
  long keyMs = 0;             // when the last key was taken
  bool wheelOn = false;
  int attempts = 0;
  int resyncs = 0;
  long rereadUntil = -1;    // a re-read under way waits until then
  bool gpsRefused = false;  // the disk refused a GPS group
  int16_t compcurr = 0;     // the last reading's, for strings that do not report it
  // averaging group
  bool group = false;
  int sample = 0;
  long sumRaw1 = 0;
  float sumRaw2 = 0.0f;
  float sumCht = 0.0f;
  float sumChb = 0.0f;
};

enum class Outcome { Go, Skip, End };
// How a wait for a reading ended: with a string, a key, or neither.
enum class Pass { String, Key, Empty };

const int kMeterStringMax = 20;

int meterPort() {
  return cfg.portType;
}
bool gpsOn() {
  return cfg.stategps == 1;
}

// Seconds between readings as whole milliseconds, so that a 32-bit 0.2 is
// 200 ms (compared as a float it would not have passed at 200 ms).
long millisecondsOf(float seconds) {
  const double ms = static_cast<double>(seconds) * 1000.0;
  if (!(ms > 0.0)) return 0;
  return ms > 1e9 ? 1000000000L : std::lround(ms);
}

void serveGps(Loop& l) {
  if (!gpsOn()) return;
  if (pc::BytesInReceiveBuffer(cfg.portTypeGps) > 0) {
    if (readgps(l.state) < 0) l.gpsRefused = true;
  } else {
    watchgps(l.state);
  }
}

bool isLineEnd(int b) {
  return b == '\r' || b == '\n' || b == 0;
}

void clearString(Cycle& c) {
  c.text[0] = 0;
  c.length = 0;
}

// Reads the meter's next string into c, as the kit's GetString does (line
// ends in front of it skipped, at most kMeterStringMax - 1 characters, the
// port's time-out), but byte by byte: every meter ends its strings with CR
// LF, and without wait a pass that finds only the LF left behind a string
// returns at once instead of waiting for the whole next string. Once a
// string has begun, the rest of it is waited for. The string is stamped
// with the moment its line end came.
void readString(Cycle& c, bool wait) {
  clearString(c);
  const int port = meterPort();
  int b;
  do {
    if (!wait && pc::BytesInReceiveBuffer(port) <= 0) return;
    b = pc::GetByte(port);
    if (b < 0) return;
  } while (isLineEnd(b));
  int n = 0;
  c.text[n++] = static_cast<char>(b);
  while (n < kMeterStringMax - 1) {
    b = pc::GetByte(port);
    if (b < 0 || isLineEnd(b)) break;
    c.text[n++] = static_cast<char>(b);
  }
  c.text[n] = 0;
  c.length = n;
  pc::gettime(&c.taken);
  c.takenMs = pc::clock();
}

// Timed polling: the reading of an interval is the first string that ends
// at or after the interval's end (l.due); strings before it are read and
// dropped. A key ends the wait at once (except in an averaging group, which
// reads no keys), so that a long interval never keeps the operator waiting;
// the interval then goes on. With no string for kStringWaitMs after the end,
// the test's re-reads take over.
Pass takeTimed(Loop& l, Cycle& c) {
  const long until = l.due + kStringWaitMs;
  pc::ClockWatch watch(until);
  for (;;) {
    serveGps(l);
    if (l.gpsRefused) break;
    readString(c, false);
    if (c.length > 0 && c.takenMs >= l.due) return Pass::String;
    if (!l.group && pc::kbhit()) {
      // Mapping the key empties the meter's buffer: a string on its way in
      // is taken first, so that none is cut in two.
      readString(c, false);
      if (c.length > 0 && c.takenMs >= l.due) return Pass::String;
      clearString(c);
      return Pass::Key;
    }
    if (pc::clock() >= until) break;
  }
  clearString(c);
  return Pass::Empty;
}

// The next interval ends one interval after the last one did, so that
// readings come at the set rate on average whenever the meter sends at
// least that fast. A reading that came when the next interval had already
// ended (the meter came back from a gap, or sends slower than the rate)
// starts the schedule anew from itself: the strings that follow it are not
// taken in a burst, and no reading comes sooner than an interval after it.
void scheduleNext(Loop& l, long takenMs) {
  long next = l.due + l.intervalMs;
  if (next <= takenMs) next = takenMs + l.intervalMs;
  l.due = next;
}

// Wheel: wait for the DSR line to come on, or for a key.
Pass takeWheel(Loop& l, Cycle& c) {
  bool tick = false;
  for (;;) {
    serveGps(l);
    if (!pc::IsDsr(meterPort())) {
      l.wheelOn = false;
    } else if (!l.wheelOn) {
      l.wheelOn = true;
      tick = true;
      break;
    }
    if (pc::kbhit()) break;
  }
  pc::FlushReceiveBuffer(meterPort());
  clearString(c);
  run.recordState = 0;
  if (!tick || pc::kbhit()) return Pass::Key;
  readString(c, true);
  // Emptying the buffer may have cut a string in flight: its tail is not the
  // tick's reading, the next whole string is.
  if (!goodReadingString(c.text, c.length)) readString(c, true);
  return Pass::String;
}

void clearValueFields(LoggingState state) {
  if (graphicScreenShown(state)) {
    graphClearValues();
    return;
  }
  for (int row = 7; row <= 10; ++row) writeitem("         ", row, 9, 7);
}

void closePorts() {
  openClosePort(0);
  if (gpsOn()) openClosePortGps(0);
}

void closeDataFileOfRun(LoggingState state) {
  if (state == kMonitoring) return;
  closeDataFile();
  std::strcpy(dat.datafile, "NONE");
}

void freeImages() {
  std::free(run.bandImage);
  std::free(run.dialogImage);
  run.bandImage = run.dialogImage = nullptr;
}

// The disk is full, or refused a write: every whole record stays in the file.
void endOnDiskFull(LoggingState state) {
  const bool graphic = graphicScreenShown(state);
  closePorts();
  survey.instrumentMode = survey.instrumentModeSav;
  closeDataFileOfRun(state);
  if (graphic) {
    graphDisplayOptions(kOptionDiskFull);
  } else {
    frameBox(11, 15);
    writeitem("  OUT OF DISK SPACE ", 12, 3, 7);
    writeitem("                    ", 13, 3, 7);
    writeitem("  press any key...  ", 14, 3, 7);
    readAnswer();
  }
  readsurvey(0, 1);
  freeImages();
}

void endOnLostConnection(LoggingState state) {
  if (graphicScreenShown(state))
    graphNoConnection();
  else
    messageBox(11, "   NO CONNECTION    ", "                    ", "   press any key    ", true);
  closePorts();
  survey.instrumentMode = survey.instrumentModeSav;
  closeDataFileOfRun(state);
  freeImages();
}

void exitRun(LoggingState state) {
  closeDataFileOfRun(state);
  pc::FlushReceiveBuffer(meterPort());
  pc::delay(100);
  openClosePort(0);
  pc::delay(100);
  if (gpsOn()) {
    flushgps();
    pc::delay(100);
    openClosePortGps(0);
  }
  survey.instrumentMode = survey.instrumentModeSav;
  readsurvey(0, 1);
  freeImages();
}

// The machine is being shut down (SIGTERM, SIGHUP, the end of a headless
// input): the run ends as F5 then Y ends it, without the waits, so that the
// data file is on the disk with every reading shown and the survey setup
// (current station, line) is written.
void endOnHalt(Loop& l) {
  if (l.group) survey.instrumentModeSav = 2;  // an averaging group stood in for manual mode
  closeDataFileOfRun(l.state);
  closePorts();
  survey.instrumentMode = survey.instrumentModeSav;
  readsurvey(0, 1);
  freeImages();
}

void pause(Loop& l) {
  l.state = kStandBy;
  drawCommandBar(kStandBy);
  if (survey.instrumentModeSav == 1 && !graphicScreenShown(kStandBy)) blankRows(12, 12, 2, 21);
  if (survey.instrumentMode > 0) drainMeterPort();
  if (survey.instrumentModeSav != 2) survey.instrumentModeSav = survey.instrumentMode;
  survey.instrumentMode = 0;
  l.intervalMs = kPollMs;
  l.due = l.keyMs;
}

void resume(Loop& l) {
  run.recordState = 0;
  l.state = kRecording;
  if (survey.instrumentModeSav != 2) survey.instrumentMode = survey.instrumentModeSav;
  if (survey.instrumentModeSav == 1) {
    if (!graphicScreenShown(kRecording)) blankRows(12, 12, 2, 21);
    l.wheelOn = false;
    drainMeterPort();
  }
  pc::FlushReceiveBuffer(meterPort());
  if (survey.instrumentModeSav == 0) l.intervalMs = millisecondsOf(survey.timeInc);
  l.due = l.keyMs + l.intervalMs;  // the first interval runs from the key
  clearValueFields(kRecording);
  if (gpsOn()) flushgps();
  drawCommandBar(kRecording);
}

// F4 on the graphic screen: the line is drawn again in a new scale.
void newScale() {
  if (graphDisplayOptions(kOptionScale) != 1) return;
  pc::cleardevice();
  graphScreen(kStandBy);
  redrawCurve();
  run.globalVisible = 0;
}

// The graphic screen when the settings ask for it and graphics start;
// otherwise (and always in Monitoring) the text screen.
void firstScreen(LoggingState state) {
  if (cfg.displayType != 0 && state != kMonitoring) {
    run.globalVisible = 0;
    if (startGraphScreen("")) {
      graphScreen(state);
      return;
    }
  }
  loggingScreen(state);
}

// Runs the command of one key; End when the run is over. What the
// operator did to the file (a comment, a line or station, a deletion) and
// a pause, which may be the end of a spell of work, go to the disk at once.
Outcome command(Loop& l, int option) {
  bool written = true;  // false when the disk refused a record
  switch (option) {
    case kCmdPause:
      pause(l);
      if (!syncRecords()) {
        endOnDiskFull(l.state);
        return Outcome::End;
      }
      return Outcome::Go;
    case kCmdResume:
      resume(l);
      return Outcome::Skip;  // the string taken before the resume is not recorded
    case kCmdExit:
      exitRun(l.state);
      return Outcome::End;
    case kCmdComment:
      written = standByComment(l.state);
      break;
    case kCmdNewLine:
      written = standByNewLine(l.state);
      break;
    case kCmdNewStation:
      written = standByNewStation(l.state);
      break;
    case kCmdDelete:
      written = standByDeleteReadings(l.state);
      break;
    case kCmdMemory:
      showFreeMemory(l.state);
      break;
    case kCmdBattery:
      showBattery(l.state);
      break;
    case kCmdNewScale:
      newScale();
      break;
    case kCmdStayStandBy:
      redrawStandBy(l.state);
      break;
    default:
      return Outcome::Go;
  }
  const bool synced = option == kCmdComment || option == kCmdNewLine || option == kCmdNewStation ||
                      option == kCmdDelete;
  if (!written || (synced && !syncRecords())) {
    endOnDiskFull(l.state);
    return Outcome::End;
  }
  flushReceiveBuffers();
  return Outcome::Go;
}

// A key the loop reads now (none during an averaging group).
bool keyWaiting(const Loop& l) {
  return !l.group && pc::kbhit();
}

// A re-read of the test: the meter's next string, waited for until
// l.rereadUntil (the port's time-out after the re-read began, as the kit's
// GetString waits), with GPS served meanwhile. False when the wait gave way
// before a string began: to a key, which the loop answers first, or to a
// GPS group the disk refused.
bool reread(Loop& l, Cycle& c) {
  pc::ClockWatch watch(l.rereadUntil);
  for (;;) {
    serveGps(l);
    readString(c, false);
    if (c.length > 0) return true;
    if (l.gpsRefused || keyWaiting(l)) return false;
    if (pc::clock() >= l.rereadUntil) return true;
  }
}

// Tests the string, retries, resynchronises. Go with a good string, Skip
// when the cycle has none, End when the connection is lost. A key that
// comes meanwhile is answered first (Skip), and then the failed strings are
// counted on where they stood, a re-read waiting out what is left of its
// time: keys neither hasten nor put off "NO CONNECTION".
Outcome test(Loop& l, Cycle& c) {
  const bool wheel = survey.instrumentMode == 1;
  for (;;) {
    if (survey.instrumentModeSav != 1 && c.text[0] == 'T')
      run.recordState = triggerState(c.text, run.recordState, survey.instrumentModeSav);
    if (goodReadingString(c.text, c.length)) {
      if (survey.instrumentModeSav == 1) run.recordState = 1;
      l.attempts = 0;
      l.resyncs = 0;
      l.rereadUntil = -1;
      return Outcome::Go;
    }
    if (wheel) {  // a tick whose string is unusable records nothing
      l.attempts = 0;
      return Outcome::Skip;
    }
    if (keyWaiting(l)) return Outcome::Skip;
    // The fourth resynchronisation in a row found nothing: the meter is lost.
    if (l.resyncs > 3) {
      endOnLostConnection(l.state);
      return Outcome::End;
    }
    // A string that came while a key was answered is the one the re-read
    // under way waited for; without one, that re-read goes on waiting.
    if (c.length > 0) l.rereadUntil = -1;
    const bool waited = l.rereadUntil < 0;
    if (!waited || l.attempts <= 5) {
      if (waited) {
        ++l.attempts;
        l.rereadUntil = pc::clock() + kStringWaitMs;
      }
      clearString(c);
      if (!reread(l, c)) return Outcome::Skip;
      l.rereadUntil = -1;
      if (l.attempts <= 5) continue;
    }
    l.attempts = 0;
    resetMeterPort(l.state, !l.group);
    ++l.resyncs;
    return Outcome::Skip;
  }
}

// Averaging in manual mode: Skip while the group is incomplete.
Outcome average(Loop& l, Cycle& c) {
  if (!(run.averaging == 1 && l.state == kRecording && run.recordState == 1)) return Outcome::Go;
  if (!l.group) {
    l.group = true;
    l.sample = 0;
    l.intervalMs = 0;  // every string that follows is a sample
    l.due = c.takenMs;
    survey.instrumentModeSav = 0;
  }
  ++l.sample;
  drawSampleCounter(l.sample);
  l.sumRaw1 += static_cast<int16_t>(std::atol(c.text + 2));
  if (meterStringLength() == 12) l.sumRaw2 += static_cast<float>(fieldValue(c.text + 7));
  l.sumCht += c.reading.cht;
  l.sumChb += c.reading.chb;
  if (l.sample < survey.sampperread) return Outcome::Skip;

  const int n = survey.sampperread;
  c.reading.cht = l.sumCht / n;
  c.reading.chb = l.sumChb / n;
  long raw1 = l.sumRaw1 / n;
  long raw2 = static_cast<long>(l.sumRaw2 / n);
  pc::flushKeys();
  l.sumRaw1 = 0;
  l.sumRaw2 = l.sumCht = l.sumChb = 0.0f;
  l.group = false;
  l.intervalMs = kPollMs;
  survey.instrumentModeSav = 2;
  drawPauseText();
  if (cfg.audioType == 1) pc::putch(7);
  char field[16];
  std::snprintf(field, sizeof field, "%+05ld", raw1);
  std::memcpy(c.text + 2, field, 5);
  if (meterStringLength() == 12) {
    std::snprintf(field, sizeof field, "%+05ld", raw2);
    std::memcpy(c.text + 7, field, 5);
  }
  // The curves draw the reading the file holds, as a redraw from the file
  // does, never the group's last sample.
  const DecodedReading stored = decodeMeterReading(c.text, l.compcurr);
  std::copy(std::begin(stored.civh), std::end(stored.civh), std::begin(c.reading.civh));
  std::copy(std::begin(stored.ncivh), std::end(stored.ncivh), std::begin(c.reading.ncivh));
  return Outcome::Go;
}

enum class Stored { Ok, DiskFull, Refused };

// Stores a good reading and looks at the free space left.
Stored record(const Cycle& c) {
  // The beep says the reading is stored: it is in the file before it sounds.
  if (!writeReadingRecord(c.text, nextPlace(run), c.taken) ||
      (cfg.audioType == 1 && !flushRecords()))
    return Stored::Refused;
  readingRecorded(survey, run);
  if (survey.instrumentModeSav == 2 && dat.gpsster != -1) dat.gpsster = 1;
  if (cfg.audioType == 1) {
    pc::sound(440);
    pc::delay(10);
    pc::nosound();
  }
  return diskcheck() < 9900 ? Stored::DiskFull : Stored::Ok;
}

int loop(Loop& l);
}  // namespace

int getReading(LoggingState state) {
  Loop l;
  l.state = state;
  if (state != kMonitoring) {
    if (!openDataFileForRun() || !writeHeader() || !writeNewLine()) {
      endOnDiskFull(state);
      return 0;
    }
    // The file starts a line: its first reading is at the current station,
    // also when an earlier run of this session left the tag set.
    fileStarted(run);
  }
  survey.instrumentModeSav = survey.instrumentMode;
  survey.instrumentMode = 0;
  l.intervalMs = kPollMs;
  l.due = pc::clock() + l.intervalMs;
  if (gpsOn()) {
    pc::CdrvSetTimerResolution(cfg.portTypeGps, 1);
    pc::SetTimeout(cfg.portTypeGps, 30);
    startgps();
  }
  placesCleared(run);
  run.recordState = 0;
  dat.gpsster = -1;

  try {
    return loop(l);
  } catch (const pc::MachineHalt&) {
    endOnHalt(l);
    throw;
  }
}

namespace {
int loop(Loop& l) {
  for (;;) {
    Cycle c;
    const bool timed = survey.instrumentMode == 0;
    const Pass pass = timed ? takeTimed(l, c) : takeWheel(l, c);
    if (l.gpsRefused || recordsRefused()) {
      endOnDiskFull(l.state);
      return 0;
    }

    if (!l.group && pc::kbhit()) {
      l.keyMs = pc::clock();
      int key = pc::getch();
      int scan = key == 0 ? pc::getch() : 0;
      const int option = commandOfKey(key, scan, l.state);
      // One key a cycle: the rest typed meanwhile go, except after the key
      // that ends the run, whose followers are the menu's.
      if (option != kCmdExit) pc::flushKeys();
      Outcome o = command(l, option);
      if (o == Outcome::End) return 0;
      if (o == Outcome::Skip) continue;
      if (pass == Pass::Key) continue;  // the key ended the wait: the interval goes on
    }

    Outcome t = test(l, c);
    if (t == Outcome::End) return 0;
    if (t == Outcome::Skip) continue;
    if (timed) scheduleNext(l, c.takenMs);

    c.reading = decodeMeterReading(c.text, l.compcurr);
    l.compcurr = c.reading.compcurr;
    if (average(l, c) == Outcome::Skip) continue;

    // A reading is shown only once it is in the file.
    Stored stored = l.state == kRecording && run.recordState == 1 ? record(c) : Stored::Ok;
    if (stored != Stored::Refused) displayData(l.state, c.reading);
    if (stored != Stored::Ok) {
      endOnDiskFull(l.state);
      return 0;
    }
  }
}
}  // namespace

void logging(LoggingState state) {
  dat.recordgps = 0;
  if (cfg.portType == cfg.portTypeGps && cfg.stategps == 1) {
    pc::putch(7);
    frameBox(10, 15);
    writeitem(" Same port assigned ", 11, 3, kReverseVideo);
    writeitem(thisModel().samePortLine, 12, 3, kReverseVideo);
    writeitem(" change either port ", 13, 3, kReverseVideo);
    writeitem("    press any key   ", 14, 3, kReverseVideo);
    readAnswer();
    return;
  }

  openClosePort(1);
  pc::delay(100);
  pc::FlushReceiveBuffer(meterPort());
  pc::CdrvSetTimerResolution(meterPort(), 1);
  pc::SetTimeout(meterPort(), 3);
  if (gpsOn()) {
    openClosePortGps(1);
    flushgps();
  }

  run.suspendSetting = static_cast<int16_t>(pc::fieldPcCall(0x00) & 0xF0);  // the suspend setting
  pc::fieldPcCall(0x15, 0);  // no suspend during the run

  run.averaging = survey.instrumentModeSav == 2 && survey.sampperread > 1 ? 1 : 0;
  setupCurves();
  dat.iback = 0;
  firstScreen(state);
  getReading(state);

  if (pc::graphicsActive()) pc::closegraph();
  pc::fieldPcCall(0x15, run.suspendSetting / 16);
}
