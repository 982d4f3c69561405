// Upload to the PC: the logger waits on the meter port for a PC program,
// agrees the fastest line speed both support, sends the file catalogue (the
// data file list) and then every file the PC asks for, until the operator
// presses Esc. The PC leads; the logger answers with single characters, the
// catalogue text and the raw bytes of the files.
//
// A file whose end a power cut or a full disk damaged (a record cut short, a
// GPS group without its time stamp) is sent as it is stored, every byte the
// catalogue announced: the PC reads exactly that many, its copy is the file
// as it is here, and the PC's reader takes its whole records and reports the
// tail. Nothing of the user's data is dropped on the way, and the sizes on
// both sides agree. The waiting box then names the file as sent with its end
// cut.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "acquisition/ports.h"
#include "core/logger_settings.h"
#include "files/file_list.h"
#include "files/file_screens.h"
#include "platform/machine/clock.h"
#include "platform/machine/console.h"
#include "platform/machine/files.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/serial.h"
#include "records/record_reader.h"
#include "screen/gen.h"

namespace {

// Line speeds by index digit: the index rises as the speed falls.
const int kBaudCode[6] = {0, 11, 10, 9, 8, 7};
const char* const kSpeedLine[6] = {"",
                                   "       115200       ",
                                   "        57600       ",
                                   "        38400       ",
                                   "        19200       ",
                                   "         9600       "};
constexpr int kBaud9600 = 7;
constexpr int kRequestChars = 7;

class Upload {
 public:
  int run();

 private:
  int leave(int result);
  int failBox(const char* l1, const char* l2);
  bool escPressed();
  bool put(int c);  // false: Esc while the line had no room
  bool waitForByte(int wanted, double seconds);
  void progressBlock(int col);  // one block of the progress bar on row 14
  void flushBoth();
  bool waitForPc();
  int communicationTest();      // the trial index, or 0 after a failure box
  bool speedTrials(int first);  // from the trial index on
  bool sendCatalogue();
  int requests();
  void waitingBox();
  bool collectRequest(int* number);           // false on Esc
  int sendFile(const char* name, long size);  // 1 sent, 0 Esc, -1 cannot open

  const int port_ = cfg.portType;
  int nfiles_ = 0;
  char note_[21] = "                    ";  // row 13 of the waiting box
};

void beep() {
  pc::putch(7);
}

// Whole seconds of the calendar clock (the DOS date and time).
long calendarSeconds() {
  pc::date d;
  pc::time t;
  pc::getdate(&d);
  pc::gettime(&t);
  std::tm tm{};
  tm.tm_year = d.da_year - 1900;
  tm.tm_mon = d.da_mon - 1;
  tm.tm_mday = d.da_day;
  tm.tm_hour = t.ti_hour;
  tm.tm_min = t.ti_min;
  tm.tm_sec = t.ti_sec;
  return static_cast<long>(timegm(&tm));
}

double secondsSince(long startMs) {
  return (pc::clock() - startMs) / 1000.0;
}

int Upload::leave(int result) {
  pc::FlushReceiveBuffer(port_);
  openClosePort(0);
  pc::unlink(kListFile);
  return result;
}

int Upload::failBox(const char* l1, const char* l2) {
  messageBox(11, l1, l2, "   press any key    ");
  pc::delay(100);
  return leave(0);
}

bool Upload::escPressed() {
  if (!pc::kbhit()) return false;
  const int k = pc::getch();
  if (k == 0) {
    pc::getch();
    return false;
  }
  return k == pc::key::Esc;
}

// A line that takes nothing (a PC program that stopped reading a
// pseudo-terminal) would hold the logger here for ever: Esc still leaves.
bool Upload::put(int c) {
  while (pc::PutByte(port_, c) != 0)
    if (escPressed()) return false;
  return true;
}

bool Upload::waitForByte(int wanted, double seconds) {
  const long start = pc::clock();
  pc::ClockWatch watch(start + static_cast<long>(seconds * 1000.0));
  while (secondsSince(start) < seconds)
    if (pc::GetByte(port_) == wanted) return true;
  return false;
}

void Upload::progressBlock(int col) {
  const char m[2] = {static_cast<char>(177), 0};
  writeitem(m, 14, col, kReverseVideo);
}

void Upload::flushBoth() {
  pc::FlushReceiveBuffer(port_);
  pc::FlushTransmitBuffer(port_);
}

bool Upload::waitForPc() {
  frameBox(11, 15);
  writeitem("   Waiting for PC   ", 12, 3, kReverseVideo);
  writeitem("  0  of 60 seconds  ", 13, 3, kReverseVideo);
  writeitem("    <Esc> to exit   ", 14, 3, kReverseVideo);
  openClosePort(1);
  pc::FlushReceiveBuffer(port_);
  const long start = calendarSeconds();
  long shownPassed = -1;
  for (long passed = 0; passed <= 60; passed = calendarSeconds() - start) {
    if (passed != shownPassed) {
      char shown[8];
      std::snprintf(shown, sizeof shown, "  %2d", static_cast<int>(passed < 60 ? passed : 60));
      writeitem(shown, 13, 3, kReverseVideo);
      shownPassed = passed;
    }
    if (escPressed()) {
      beep();
      leave(0);
      return false;
    }
    pc::time t;
    pc::gettime(&t);
    pc::ClockWatch watch(pc::clock() + 1000 - t.ti_hund * 10);
    if (pc::GetByte(port_) == '$') return true;
  }
  failBox("  Can't establish   ", "     connection     ");
  return false;
}

int Upload::communicationTest() {
  beep();
  frameBox(11, 15);
  writeitem(" COMMUNICATION TEST ", 12, 3, kReverseVideo);
  writeitem("    <ESC> to exit   ", 13, 3, kReverseVideo);
  writeitem("                    ", 14, 3, kReverseVideo);
  progressBlock(3);
  // The fastest speed the port takes; nothing is exchanged while probing.
  int ourSpeed = 5;
  for (int i = 1; i <= 5; ++i) {
    pc::delay(100);
    const int r = pc::SetBaud(port_, kBaudCode[i]);
    pc::delay(100);
    if (r == 0) {
      ourSpeed = i;
      break;
    }
  }
  const char ourSpeedDigit = static_cast<char>('0' + ourSpeed);
  pc::delay(100);
  pc::SetBaud(port_, kBaud9600);
  pc::delay(100);
  flushBoth();
  pc::delay(100);
  // The PC's own index digit: the slower of the two speeds is tried first.
  int pcSpeed = 0;
  {
    const long start = pc::clock();
    pc::ClockWatch watch(start + 20000);
    while (pcSpeed == 0 && secondsSince(start) < 20.0) {
      const int b = pc::GetByte(port_);
      if (b >= '1' && b <= '5') pcSpeed = b - '0';
    }
  }
  progressBlock(4);
  if (pcSpeed == 0) {
    failBox("   Communication    ", "        error       ");
    return 0;
  }
  progressBlock(5);
  progressBlock(6);
  // The logger's digit until the PC acknowledges it; on without it after 20 s.
  const long start = pc::clock();
  while (secondsSince(start) < 20.0) {
    pc::delay(100);
    pc::PutByte(port_, ourSpeedDigit);
    if (pc::GetByte(port_) == '$') break;
  }
  pc::delay(500);
  flushBoth();
  pc::delay(500);
  progressBlock(7);
  progressBlock(8);
  return ourSpeed > pcSpeed ? ourSpeed : pcSpeed;
}

bool Upload::speedTrials(int first) {
  for (int trial = first; trial <= 5; ++trial) {
    if (trial != first) pc::SetBaud(port_, kBaud9600);
    pc::delay(100);
    int blockCol = 2;
    for (;;) {
      if (escPressed()) {
        failBox("   Communication    ", "      aborted       ");
        return false;
      }
      pc::PutByte(port_, 'G');
      if (++blockCol > 22) {
        blockCol = 3;
        writeitem("                    ", 14, 3, kReverseVideo);
      }
      progressBlock(blockCol);
      pc::delay(100);
      if (pc::GetByte(port_) == 'D') break;
    }
    writeitem(kSpeedLine[trial], 14, 3, kReverseVideo);
    pc::SetBaud(port_, kBaudCode[trial]);
    pc::delay(200);
    flushBoth();
    pc::delay(100);
    bool heard = false;
    {
      const long start = pc::clock();
      pc::ClockWatch watch(start + 2000);
      while (secondsSince(start) < 2.0)
        if (pc::GetByte(port_) == '$') heard = true;
    }
    bool confirmed = false;
    if (heard) {
      const long start = pc::clock();
      while (!confirmed && secondsSince(start) < 2.0) {
        pc::delay(100);
        pc::PutByte(port_, '$');
        confirmed = pc::GetByte(port_) == '#';
      }
    }
    if (confirmed) return true;
    writeitem("                    ", 14, 3, kReverseVideo);
  }
  // No speed confirmed: on at 9600 baud all the same.
  return true;
}

bool Upload::sendCatalogue() {
  pc::delay(100);
  flushBoth();
  pc::delay(5000);
  writeitem("    COMMUNICATION   ", 12, 3, kReverseVideo);
  writeitem("     ESTABLISHED    ", 13, 3, kReverseVideo);
  writeitem("     please wait    ", 14, 3, kReverseVideo);
  pc::delay(100);
  pc::FILE* list = pc::fopen(kListFile, "r");
  if (!list) {
    failBox(" Cannot read list   ", "   of data files    ");
    return false;
  }
  for (int c; (c = pc::fgetc(list)) != EOF;) {
    if (!put(c)) {
      pc::fclose(list);
      beep();
      leave(0);
      return false;
    }
    pc::delay(1);
  }
  const bool sent = put('+');
  pc::fclose(list);
  if (!sent) {
    beep();
    leave(0);
  }
  return sent;
}

void Upload::waitingBox() {
  beep();
  frameBox(10, 15);
  writeitem("  Waiting for file  ", 11, 3, kReverseVideo);
  writeitem("  selection in PC   ", 12, 3, kReverseVideo);
  writeitem(note_, 13, 3, kReverseVideo);
  writeitem("   <ESC> to exit    ", 14, 3, kReverseVideo);
}

bool Upload::collectRequest(int* number) {
  char digits[kRequestChars + 1] = {};
  int n = 0;
  for (;;) {
    const int b = pc::GetByte(port_);
    if (escPressed()) return false;
    if (b == '+') break;
    if ((b == '-' || (b >= '0' && b <= '9')) && n < kRequestChars)
      digits[n++] = static_cast<char>(b);
  }
  *number = static_cast<int>(std::strtol(digits, nullptr, 10));
  return true;
}

int Upload::sendFile(const char* name, long size) {
  pc::FILE* data = pc::fopen(name, "rb");
  if (!data) return -1;
  PcFileSource source(data);
  const bool damagedEnd = fileTail(source, size).damaged();
  std::snprintf(note_, sizeof note_, "%-20s", "");
  char line[21];
  const int len = static_cast<int>(std::strlen(name));
  std::snprintf(line, sizeof line, "%*s%-*s", (21 - len) / 2 - 1, "", 20 - ((21 - len) / 2 - 1),
                name);
  writeitem("   Transferring:    ", 11, 3, kReverseVideo);
  writeitem(line, 12, 3, kReverseVideo);
  writeitem("                    ", 13, 3, kReverseVideo);
  writeitem("   <ESC> to exit    ", 14, 3, kReverseVideo);
  char percentLine[21] = "        0%          ";
  // Bytes a percent: the size's hundredth (a file below 100 bytes climbs a
  // percent a byte). Kept wide, so that large files count right too.
  const long bytesPerPercent = size / 100;
  long count = 0;
  int perc = 0;
  unsigned char buf[512];
  for (size_t got; (got = pc::fread(buf, 1, sizeof buf, data)) > 0;) {
    for (size_t i = 0; i < got; ++i) {
      bool esc = escPressed();
      while (!esc && pc::BytesInTransmitBuffer(port_) >= 2) esc = escPressed();
      if (esc || !put(buf[i])) {
        beep();
        pc::fclose(data);
        return 0;
      }
      if (++count >= bytesPerPercent) {
        if (perc < 100) ++perc;
        count = 0;
        std::snprintf(percentLine + 8, sizeof percentLine - 8, "%d%%", perc);
        writeitem(percentLine, 13, 3, kReverseVideo);
      }
    }
  }
  pc::delay(100);
  pc::fclose(data);
  blankRows(13, 13, 3, 20);
  if (damagedEnd) std::snprintf(note_, sizeof note_, "%-12.12s end cut", name);
  return 1;
}

int Upload::requests() {
  for (;;) {
    waitingBox();
    int number = 0;
    if (!collectRequest(&number)) return leave(1);
    if (number < 1 || number > nfiles_) continue;
    // The file is looked up by its line in the list; a line or a file that
    // cannot be read is answered like a number below 1.
    pc::FILE* list = pc::fopen(kListFile, "r");
    char entry[kListEntry + 1];
    const bool found = readListLine(list, number, entry);
    if (list) pc::fclose(list);
    const long size = found ? entrySize(entry) : -1;
    if (size < 0) continue;
    char name[kNameField + 1];
    entryFileName(entry, name);
    if (sendFile(name, size) == 0) return leave(0);
  }
}

int Upload::run() {
  nfiles_ = create_filename(dataFilePattern(), 1);
  if (nfiles_ == 0) return 0;
  if (!waitForPc()) return 0;
  // The answer, then the start of the communication test.
  put('$');
  pc::delay(10);
  if (!waitForByte('C', 10.0)) return failBox("  Can't establish   ", "     connection     ");
  const int trial = communicationTest();
  if (trial == 0) return 0;
  if (!speedTrials(trial)) return 0;
  if (!sendCatalogue()) return 0;
  return requests();
}

}  // namespace

int upload_files() {
  return Upload().run();
}
