/*
 * Draws the pieces that menu screens share, reads the keys that drive them, and turns clock values
 * into text and back. Text is placed through frameGotoxy, which adds the frame's offset; the two
 * box routines add it themselves for DrawBox. Whatever draws highlighted text puts attribute 7
 * back afterwards, because gentitle and plain menu items print in whatever attribute is current.
 * Keys come in through readKey, and readAnswer, scrollSelect, messageBox and askDelete build on
 * it.
 */
#include "screen/gen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/geometry.h"
#include "platform/machine/console.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/machine.h"
#include "screen/crt.h"

namespace {
// Reads an integer at a fixed position the way atol does (blanks, sign, digits),
// but saturating instead of overflowing; a position past the text's end reads 0.
long numberAt(const char* s, size_t pos) {
  // The length test keeps strtol from starting beyond the terminator when a field is missing:
  // "12:" has no position 6, so its seconds are 0.
  return std::strlen(s) > pos ? std::strtol(s + pos, nullptr, 10) : 0;
}

// The leading "0" of a field below 10.
const char* lead(int v) {
  return v < 10 ? "0" : "";
}

// Copies text into the caller's buffer of size bytes, cut to fit.
void copyCut(char* dest, size_t size, const char* text) {
  size_t n = std::strlen(text);
  // size must be at least 1; with 0, size - 1 would wrap round and nothing would be cut.
  if (n > size - 1) n = size - 1;
  std::memcpy(dest, text, n);
  dest[n] = 0;
}
}  // namespace

void frameGotoxy(int col, int row) {
  pc::gotoxy(col + geo.colmove, row + geo.rowmove);
}

void frameBox(int top, int bottom) {
  // DrawBox takes row before column and counts from 0, so frame row top becomes top - 1 and frame
  // column 2 becomes 1.
  DrawBox(geo.rowmove + top - 1, geo.colmove + 1, geo.rowmove + bottom - 1, geo.colmove + 22);
}

void drawFrame() {
  DrawBox(geo.rowmove, geo.colmove, geo.rowmove + 15, geo.colmove + 23);
}

// firstItem counts from 1 but highlighted from 0, and -1 highlights nothing. Skipped items still
// hold their rows: with firstRow 2 and firstItem 3, the first text drawn is items[2] on row 4.
void genmenu(const char* const* items, int n, int firstRow, int col, int highlighted, int clear,
             int firstItem) {
  if (clear == 1) {
    pc::gotoxy(1, 1);
    CrtEeop();
    pc::gotoxy(1, 1);
  }
  drawFrame();
  for (int i = firstItem - 1; i < n; ++i) {
    if (i < 0) continue;
    frameGotoxy(col, firstRow + i);
    if (i == highlighted) {
      pc::textattr(kReverseVideo);
      pc::cputs(items[i]);
      pc::textattr(7);
    } else {
      pc::cputs(items[i]);
    }
  }
}

void gentitle(const char* const* lines, int n, int firstRow) {
  for (int i = 0; i < n; ++i) {
    int len = static_cast<int>(std::strlen(lines[i]));
    // Centres in the 24 columns: 19 characters give (24 - 19) / 2 + 1 = 3.
    frameGotoxy((24 - len) / 2 + 1, firstRow + i);
    pc::cputs(lines[i]);
  }
}

void genlabel(const char* const* strings, int n, int row) {
  int total = 0;
  for (int i = 0; i < n; ++i) total += static_cast<int>(std::strlen(strings[i]));
  frameGotoxy((24 - total) / 2 + 1, row);
  // Strings alternate between key name, in reverse video, and its meaning; an odd n ends on a key
  // name alone.
  for (int i = 0; i < n; i += 2) {
    pc::textattr(kReverseVideo);
    pc::cputs(strings[i]);
    pc::textattr(7);
    if (i + 1 < n) pc::cputs(strings[i + 1]);
  }
}

void writeitem(const char* s, int row, int col, int attr) {
  frameGotoxy(col, row);
  pc::textattr(attr);
  pc::cputs(s);
  pc::textattr(7);
}

int readKey(bool* extended) {
  int k = pc::getch();
  bool ext = k == 0;
  if (ext) k = pc::getch();
  if (extended) *extended = ext;
  return k;
}

int readAnswer(bool* extended) {
  pc::showScreenNow();
  pc::dropTypedKeys();
  return readKey(extended);
}

// Nothing is drawn before the first key, so the caller must already show the list with item 0
// highlighted.
int scrollSelect(const char* const* items, int count, int firstRow, int col) {
  if (count <= 0) return -1;
  int index = 0;
  for (;;) {
    int k = readKey();
    if (k == pc::key::Up || k == pc::key::Down) {
      writeitem(items[index], firstRow + index, col, 7);
      if (k == pc::key::Up)
        index = index == 0 ? count - 1 : index - 1;
      else
        index = index == count - 1 ? 0 : index + 1;
      writeitem(items[index], firstRow + index, col, kReverseVideo);
    } else if (k == pc::key::Enter) {
      return index;
    } else if (k == pc::key::Esc || k == pc::key::F2) {
      return -1;
    }
  }
}

void timeText(char* s, const pc::time& t) {
  // The caller's 9 bytes hold HH:MM:SS; an out-of-range field is cut, never overrun.
  char text[40];
  std::snprintf(text, sizeof text, "%s%d:%s%d:%s%d", lead(t.ti_hour), t.ti_hour, lead(t.ti_min),
                t.ti_min, lead(t.ti_sec), t.ti_sec);
  copyCut(s, 9, text);
}

void setTimeFromText(const char* s) {
  unsigned char hour = static_cast<unsigned char>(numberAt(s, 0));
  // Fields are found by position, so the separators are skipped unchecked.
  unsigned char minute = static_cast<unsigned char>(numberAt(s, 3));
  unsigned char second = static_cast<unsigned char>(numberAt(s, 6));
  pc::time set{};
  set.ti_hour = hour > 23 ? 0 : hour;
  set.ti_min = minute > 59 ? 0 : minute;
  set.ti_sec = second > 59 ? 0 : second;
  set.ti_hund = 0;
  pc::settime(&set);
}

void dateText(char* s, const pc::date& d, bool dashes) {
  // The caller's 11 bytes hold MM-DD-YYYY; an out-of-range field is cut, never overrun.
  const char* dash = dashes ? "-" : "";
  char text[40];
  std::snprintf(text, sizeof text, "%s%d%s%s%d%s%d", lead(d.da_mon), d.da_mon, dash, lead(d.da_day),
                d.da_day, dash, d.da_year);
  copyCut(s, 11, text);
}

void setDateFromText(const char* s) {
  static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  signed char month = static_cast<signed char>(numberAt(s, 0));
  signed char day = static_cast<signed char>(numberAt(s, 3));
  int16_t year = static_cast<int16_t>(numberAt(s, 6));
  // The month is mended first because it indexes kDays: 13-31 becomes 01-31, while 04-31 becomes
  // 04-01.
  if (month < 1 || month > 12) month = 1;
  if (day < 1 || day > kDays[month - 1]) day = 1;
  pc::date set{};
  set.da_year = year;
  set.da_mon = month;
  set.da_day = day;
  pc::setdate(&set);
}

void blankRows(int first, int last, int col, int n) {
  char blanks[81];
  if (n < 0) n = 0;
  // The buffer holds 80 blanks and the terminator.
  if (n > 80) n = 80;
  std::memset(blanks, ' ', static_cast<size_t>(n));
  blanks[n] = 0;
  for (int r = first; r <= last; ++r) writeitem(blanks, r, col, 7);
}

int messageBox(int top, const char* line1, const char* line2, const char* line3, bool seenFirst) {
  pc::putch(7);
  frameBox(top, top + 4);
  writeitem(line1, top + 1, 3, kReverseVideo);
  writeitem(line2, top + 2, 3, kReverseVideo);
  writeitem(line3, top + 3, 3, kReverseVideo);
  int k = seenFirst ? readAnswer() : readKey();
  // This blanks the box but does not restore what lay under it; the caller redraws that.
  blankRows(top, top + 4, 2, 22);
  return k;
}

bool askDelete() {
  for (;;) {
    bool extended = false;
    int k = readKey(&extended);
    // Scan codes share the range of letters: F10 gives 68, which is also 'D', and must not delete.
    if (extended) continue;
    if (k == 'D' || k == 'd') return true;
    if (k == 'E' || k == 'e') return false;
  }
}
