// The text screen of the field computer: a buffer of code page 437 cells with
// attributes, a cursor and the console-library calls the screens use.
// Coordinates of the calls below are 1-based (column x, row y), as in the
// console library of the original machine.
#pragma once
#include <cstdarg>
#include <cstdint>

namespace pc {

constexpr int kMaxCols = 80;
constexpr int kMaxRows = 25;

enum CursorType { NOCURSOR = 0, SOLIDCURSOR = 1, NORMALCURSOR = 2 };

struct text_info {
  unsigned char winleft, wintop, winright, winbottom;
  unsigned char attribute, normattr, currmode;
  unsigned char screenheight, screenwidth;
  unsigned char curx, cury;
};

// Console state, kept in memory; a front end shows the visible part.
struct Console {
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

// The display of the field computer: text mode size and visible area.
void setDisplay(int cols, int rows, int viewCols, int viewRows, int mode);

void gotoxy(int x, int y);
int wherex();
int wherey();
void textattr(int attr);
void clreol();
void clrscr();
int cprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int vcprintf(const char* fmt, va_list ap);
int cputs(const char* s);
int putch(int c);
void gettextinfo(text_info* info);
void setcursortype(int type);
// Rectangle copies, 1-based and inclusive; two bytes a cell (character, attribute).
int gettext(int left, int top, int right, int bottom, void* dest);
int puttext(int left, int top, int right, int bottom, const void* src);
// Window scroll as the video BIOS does it (0-based rows and columns; lines 0 blanks the window).
void scrollWindow(int lines, int up, int top, int left, int bottom, int right, uint8_t fillAttr);

// Helpers for front ends and tests. In graphics mode the text cells are
// blank and console output draws into the framebuffer (graphics.h).
uint16_t cellAt(int row0, int col0);  // 0-based
// Every cell a blank in attribute 7, the cursor at the top left: the text
// screen after a video mode was set.
void blankTextScreen();
void resetConsole();

// Set at start-up by the program: console output goes through the BIOS.
extern int directvideo;

}  // namespace pc
