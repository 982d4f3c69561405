// The text screen's memory: its cells (code page 437 character and
// attribute), the text mode's size and the part the field computer's display
// shows, the cursor and the current attribute. The console library
// (console.h) writes it, the graphics library blanks it when a video mode is
// set (graphics.h), and the front ends show it.
#pragma once
#include <cstdint>

namespace pc {

constexpr int kMaxCols = 80;
constexpr int kMaxRows = 25;

enum CursorType { NOCURSOR = 0, SOLIDCURSOR = 1, NORMALCURSOR = 2 };

// Console state, kept in memory; a front end shows the visible part. Made
// with every cell a blank in attribute 7.
struct Console {
  constexpr Console() {
    for (auto& row : cells)
      for (auto& cell : row) cell = 0x0720;
  }
  uint16_t cells[kMaxRows][kMaxCols];  // attribute << 8 | character
  int cols = 80, rows = 25;            // text mode size
  int viewCols = 80, viewRows = 25;    // what the field computer's display shows
  int curx = 1, cury = 1;              // 1-based
  bool pendingWrap = false;            // cursor sits past the last column
  uint8_t attr = 7;
  int cursorType = NORMALCURSOR;
  int mode = 3;               // text mode number (3: colour 80x25, 1: 40x25)
  unsigned long version = 0;  // grows on every change, for front ends
  unsigned long bells = 0;    // bells rung so far
};

Console& console();

// Every cell a blank in attribute 7, the cursor at the top left: the text
// screen after a video mode was set.
void blankTextScreen();

}  // namespace pc
