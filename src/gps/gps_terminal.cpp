// The GPS terminal: the sentences of the receiver in a scrolling window, one
// a line, silence marked by time-stamped "NO DATA" lines, and a command line
// sent to the receiver.
//
// The receiver is served between looks at the keyboard, a few bytes at a
// time: a stream that opens a sentence and never ends it, or bytes that never
// make one, keep neither the keys nor the window waiting.
#include "gps/gps_terminal.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/geometry.h"
#include "core/logger_settings.h"
#include "core/port_binding.h"
#include "gps/gps_screens.h"
#include "gps/nmea.h"
#include "platform/machine/clock.h"
#include "platform/machine/console.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/serial.h"
#include "screen/crt.h"
#include "screen/editors.h"
#include "screen/gen.h"

namespace {

constexpr int kLines = 10;          // printlines
constexpr int kWidth = 22;          // characters of a window line
constexpr int kStoreLast = 196;     // last index of the sentence that takes a byte
constexpr long kNoiseTicks = 8;     // bytes without a "$" for longer: no data
constexpr long kSilenceTicks = 30;  // the port's time-out: no byte for longer, no data
constexpr long kOpenTicks = 18;     // a sentence not ended a second after it could be: no data
constexpr long kNoDataMs = 6000;    // nothing at all: a "NO DATA" line this often
constexpr int kBytesPerPass = 64;   // bytes taken between two looks at the keyboard

const char kNodata[] = "NO DATA   ";
const char kEmptyLine[] = "                      ";  // 22 blanks
const char kCannotSend[] = "This port cannot send ";

struct Terminal {
  char sentence[200] = {};  // the sentence being received, from its "$"
  int next = -1;            // next position in sentence; -1 while no sentence is open
  bool collecting = false;
  long collStart = 0;  // BIOS ticks when the collection began
  long lastByte = 0;
  char window[kLines][kWidth + 1] = {};
  int scroll = 1;
  long lastShownMs = 0;  // the clock at the last window update
  char line[kWidth + 1] = "$PASHS,";
};

int port() {
  return cfg.portTypeGps;
}

long ticks() {
  return pc::biostime(0, 0);
}

// How long a sentence may stay open: the time the port's speed needs to
// carry as much as the sentence holds (a receiver's long reply at 1200 baud
// takes nearly two seconds), and a second more.
long openTicks() {
  const int index = cfg.baudgps >= 0 && cfg.baudgps <= 4 ? cfg.baudgps : 0;
  const double baud = 1200.0 * (1 << index);
  constexpr double kBitsPerByte = 12;  // start, 8 data, parity, 2 stop bits at most
  const double seconds = sizeof(Terminal::sentence) * kBitsPerByte / baud;
  return kOpenTicks + static_cast<long>(std::ceil(seconds * 18.2));
}

void drawSeparator(int row) {
  const int r = geo.rowmove + row - 1;
  CrtPokew(r, geo.colmove, 7 << 8 | 199);
  for (int c = 2; c <= 23; ++c) CrtPokew(r, geo.colmove + c - 1, 7 << 8 | 196);
  CrtPokew(r, geo.colmove + 23, 7 << 8 | 182);
}

void drawLegend(const Terminal& t) {
  blankRows(15, 15, 2, 22);
  const char* receiving[6] = {"F1", "Stop ", "F2", "Send ", "F3", "Exit"};
  const char* stopped[6] = {"F1", "Go  ", "F2", "Send ", "F3", "Exit"};
  genlabel(t.scroll ? receiving : stopped, 6, 15);
}

// A window line is shown as the receiver sent it: every byte as its glyph,
// none of them moving the cursor or ringing the bell.
void drawWindow(const Terminal& t) {
  for (int k = 0; k < kLines; ++k) {
    const int r = geo.rowmove + 2 + k - 1;
    writeitem(kEmptyLine, 2 + k, 2, 7);
    for (int c = 0; c < kWidth && t.window[k][c]; ++c)
      CrtPokew(r, geo.colmove + 1 + c, static_cast<uint16_t>(7 << 8 | (t.window[k][c] & 0xFF)));
  }
}

void addLine(Terminal& t, const char* text) {
  for (int k = 0; k + 1 < kLines; ++k) std::memcpy(t.window[k], t.window[k + 1], kWidth + 1);
  std::memset(t.window[kLines - 1], 0, kWidth + 1);
  std::strncpy(t.window[kLines - 1], text, kWidth);
  drawWindow(t);
  t.lastShownMs = pc::clock();
}

void addNoData(Terminal& t) {
  pc::time now{};
  pc::gettime(&now);
  char text[32];
  std::snprintf(text, sizeof text, "%s%02d:%02d:%02d", kNodata, now.ti_hour, now.ti_min,
                now.ti_sec);
  addLine(t, text);
}

void endCollection(Terminal& t) {
  t.collecting = false;
  t.next = -1;
}

void noData(Terminal& t) {
  endCollection(t);
  addNoData(t);
}

// The sentence ends at the line feed just taken, less a carriage return
// where there is one.
void endSentence(Terminal& t, bool lineFeedStored) {
  int end = lineFeedStored ? t.next - 1 : t.next;
  if (end > 1 && t.sentence[end - 1] == '\r') --end;
  t.sentence[end] = 0;
  endCollection(t);
  addLine(t, t.sentence);
}

void takeByte(Terminal& t, int c, long now) {
  if (c == '$') {
    t.sentence[0] = '$';
    t.next = 1;
    return;
  }
  if (t.next < 0) {
    if (gpsTicksSince(t.collStart, now) > kNoiseTicks) noData(t);
    return;
  }
  bool stored = false;
  if (t.next <= kStoreLast) {
    t.sentence[t.next++] = static_cast<char>(c);
    stored = true;
  }
  if (c == '\n') endSentence(t, stored);
}

void receive(Terminal& t) {
  const long now = ticks();
  int n = pc::BytesInReceiveBuffer(port());
  if (n > 0) {
    if (!t.collecting) {
      t.collecting = true;
      t.collStart = now;
    }
    for (int k = 0; k < n && k < kBytesPerPass; ++k) {
      int c = pc::GetByte(port());
      if (c < 0) break;
      t.lastByte = now;
      if (!t.collecting) {  // the previous byte ended a collection
        t.collecting = true;
        t.collStart = now;
      }
      takeByte(t, c, now);
    }
  }
  if (t.collecting) {
    if (gpsTicksSince(t.lastByte, now) > kSilenceTicks ||
        (t.next > 0 && gpsTicksSince(t.collStart, now) > openTicks()))
      noData(t);
  } else if (n <= 0 && pc::clock() - t.lastShownMs > kNoDataMs) {
    addNoData(t);
  }
}

void flushReceive(Terminal& t) {
  pc::FlushReceiveBuffer(port());
  endCollection(t);
}

// A receiver reached through a service that passes on only what it hears
// (gpsd) takes no command: the command row says so, with a bell, instead of
// the editor.
void sayCannotSend() {
  pc::putch(7);
  writeitem(kCannotSend, 13, 2, 7);
}

void editCommand(Terminal& t) {
  if (!pc::portCanSend(port())) {
    sayCannotSend();
    return;
  }
  blankRows(15, 15, 2, 22);
  const char* editing[4] = {kEnterGlyph, "Send ", "Esc", "Cancel"};
  genlabel(editing, 4, 15);
  writeitem(t.line, 13, 2, kReverseVideo);
  int r = editCommandLine(t.line, 13, 2, -3, 0, kWidth, 7);
  writeitem(kEmptyLine, 13, 2, 7);
  if (r == 3) {
    char command[kWidth + 3];
    std::snprintf(command, sizeof command, "%s\r\n", t.line);
    if (!t.scroll) pc::FlushReceiveBuffer(port());
    pc::PutString(port(), command);
    t.scroll = 1;
  }
  flushReceive(t);
  t.lastShownMs = pc::clock();
  drawLegend(t);
}

void drawTerminal(const Terminal& t) {
  pc::gotoxy(1, 1);
  CrtEeop();
  CrtHideCursor();
  DrawBox(geo.rowmove, geo.colmove, geo.rowmove + 15, geo.colmove + 23);
  drawLegend(t);
  const char* title[1] = {" Receive GPS Data "};
  gentitle(title, 1, 1);
  drawSeparator(12);
  drawSeparator(14);
  const char* command[1] = {" NMEA Command "};
  gentitle(command, 1, 12);
}

bool typable(int key, int mode) {
  if (key >= 128) return false;
  return std::isalnum(key) || key == '.' || key == '-' || (key == ',' && mode == -3);
}

void drawField(const char* s, int row, int col, int cursor) {
  writeitem(s, row, col, kReverseVideo);
  writech(s, cursor, row, col + cursor, 7);
}

}  // namespace

int editCommandLine(char* text, int row, int col, int mode, int locked, int width, int cursor) {
  char copy[64] = {};
  if (width < 1) return 0;
  if (width > static_cast<int>(sizeof copy) - 1) width = sizeof copy - 1;
  std::strncpy(copy, text, static_cast<size_t>(width));
  int len = static_cast<int>(strnlen(text, static_cast<size_t>(width)));
  for (int k = len; k < width; ++k) text[k] = ' ';
  text[width] = 0;
  if (cursor < 0) cursor = 0;
  if (cursor > width - 1) cursor = width - 1;
  drawField(text, row, col, cursor);
  const std::string blanks(static_cast<size_t>(width), ' ');
  for (;;) {
    int key = pc::getch();
    if (key != 0) {
      if (key == pc::key::Enter) {
        if (char* blank = std::strchr(text, ' ')) *blank = 0;
        writeitem(blanks.c_str(), row, col, 7);
        return 3;
      }
      if (key == pc::key::Esc) {
        std::strcpy(text, copy);
        writeitem(blanks.c_str(), row, col, 7);
        writeitem(text, row, col, kReverseVideo);
        return 0;
      }
      if (key == pc::key::Backspace) {
        if (cursor > 0) {
          std::memmove(text + cursor - 1, text + cursor, static_cast<size_t>(width - cursor));
          text[width - 1] = ' ';
          --cursor;
        }
      } else if (locked == 0 && typable(key, mode)) {
        text[cursor] = static_cast<char>(key);
        if (cursor < width - 1) ++cursor;
      }
    } else {
      switch (pc::getch()) {
        case pc::key::Del:
          std::memmove(text + cursor, text + cursor + 1, static_cast<size_t>(width - cursor - 1));
          text[width - 1] = ' ';
          break;
        case pc::key::Left:
          if (cursor > 0)
            --cursor;
          else
            pc::putch(7);
          break;
        case pc::key::Right:
          if (cursor < width - 1)
            ++cursor;
          else
            pc::putch(7);
          break;
        default:
          break;
      }
    }
    drawField(text, row, col, cursor);
  }
}

void terminal() {
  Terminal t;
  for (auto& l : t.window) std::memcpy(l, kEmptyLine, kWidth + 1);
  drawTerminal(t);
  openClosePortGps(1);
  pc::FlushReceiveBuffer(port());
  pc::CdrvSetTimerResolution(port(), 1);
  pc::SetTimeout(port(), 30);
  t.scroll = 1;
  t.next = -1;
  t.lastShownMs = pc::clock();
  for (;;) {
    if (t.scroll) receive(t);
    if (!pc::kbhit()) continue;
    if (pc::getch() != 0) continue;  // only extended keys count
    switch (pc::getch()) {
      case pc::key::F1:
        t.scroll = t.scroll ? 0 : 1;
        drawLegend(t);
        flushReceive(t);
        t.lastShownMs = pc::clock();
        break;
      case pc::key::F2:
        editCommand(t);
        break;
      case pc::key::F3:
        openClosePortGps(0);
        return;
      default:
        break;
    }
  }
}
