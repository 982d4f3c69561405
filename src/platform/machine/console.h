// The console library of the field computer: the calls the screens use to
// write the text screen (text_screen.h), which in graphics mode draw into the
// framebuffer instead (graphics.h).
// Coordinates of the calls below are 1-based (column x, row y), as in the
// console library of the original machine.
#pragma once
#include <cstdarg>
#include <cstdint>

#include "platform/machine/text_screen.h"

namespace pc {

struct text_info {
  unsigned char winleft, wintop, winright, winbottom;
  unsigned char attribute, normattr, currmode;
  unsigned char screenheight, screenwidth;
  unsigned char curx, cury;
};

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
void resetConsole();

// Set at start-up by the program: console output goes through the BIOS.
extern int directvideo;

}  // namespace pc
