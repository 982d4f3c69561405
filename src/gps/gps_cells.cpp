#include "gps/gps_cells.h"

#include <cstdio>
#include <cstring>

#include "core/field_computer.h"
#include "core/geometry.h"
#include "platform/machine/console.h"

namespace {

// The widest text each number may take: what its format gives for the values
// a receiver sends, and no more than the room before the next caption.
constexpr int kCountWidth = 5;
constexpr int kPdopWidth = 5;  // "%-4.1f" of 99.99, the usual no-fix value, is "100.0"
constexpr int kSatsWidth = 2;

void put(int col, int row, const char* text) {
  if (row <= 0 || col <= 0) return;
  pc::gotoxy(col, row);
  pc::cprintf("%s", text);
}

// text as printed, or '*' across width when it is wider.
void putNumber(int col, int row, const char* text, int width) {
  char stars[8];
  if (static_cast<int>(std::strlen(text)) > width) {
    std::memset(stars, '*', static_cast<size_t>(width));
    stars[width] = 0;
    text = stars;
  }
  put(col, row, text);
}

// The PDOP cell is written across its whole width, so that a shorter value
// never leaves the last digit of a longer one beside it.
void putPdop(const GpsCells& at, const char* text) {
  char cell[16];
  std::snprintf(cell, sizeof cell, "%-*s", kPdopWidth, text);
  put(at.pdop, at.row, cell);
}

}  // namespace

GpsCells textGpsCells() {
  GpsCells c;
  c.row = geo.rowmove + 11;
  c.fix = geo.colmove + 3;
  c.marker = geo.colmove + 7;
  c.count = geo.colmove + 9;
  c.pdop = geo.colmove + 16;
  c.sats = geo.colmove + 22;
  c.noPdop = " N/A";
  c.zeroSats = " 0";
  return c;
}

GpsCells graphicGpsCells() {
  GpsCells c = thisComputer().status.gps;
  c.row = geo.lastrow - 1;
  return c;
}

void useGpsCells(const GpsCells& cells) {
  gps.cells = cells;
}

void showGpsFix(const GpsCells& at, char letter) {
  const char text[2] = {letter, 0};
  put(at.fix, at.row, text);
}

void showGpsMarker(const GpsCells& at, int marker) {
  const char text[2] = {static_cast<char>(marker), 0};
  put(at.marker, at.row, text);
}

void showGpsCount(const GpsCells& at, int count) {
  char text[16];
  std::snprintf(text, sizeof text, "%-5d", count);
  putNumber(at.count, at.row, text, kCountWidth);
}

void showGpsPdop(const GpsCells& at, double pdop) {
  char text[400];
  std::snprintf(text, sizeof text, "%-4.1f", pdop);
  if (static_cast<int>(std::strlen(text)) > kPdopWidth) {
    std::memset(text, '*', kPdopWidth);
    text[kPdopWidth] = 0;
  }
  putPdop(at, text);
}

void showGpsSats(const GpsCells& at, long sats) {
  char text[32];
  std::snprintf(text, sizeof text, "%-2ld", sats);
  putNumber(at.sats, at.row, text, kSatsWidth);
}

void showGpsNoPdop(const GpsCells& at) {
  putPdop(at, at.noPdop);
}

void showGpsZeroSats(const GpsCells& at) {
  put(at.sats, at.row, at.zeroSats);
}

void showNoGps(const GpsCells& at) {
  put(at.sats, at.row, "0 ");
  putPdop(at, "N/A ");
}
