/*
 * Keeps a text screen as cells of character and attribute in the shared Console state, and offers
 * the console library's calls on it. cprintf(), cputs() and putch() all end in emit(), which moves
 * the cursor, wraps and scrolls. While graphicsActive() holds, the same calls go to the text-cell
 * functions of the graphics side, and the cells array is left alone. Cursor, gettext() and
 * puttext() positions count from 1; the array and scrollWindow() count from 0. Text-mode writes
 * raise version through touch().
 */
#include "platform/machine/console.h"

#include <cstdio>
#include <cstring>

#include "platform/machine/graphics.h"

namespace pc {

int directvideo = 1;

namespace {

void touch() {
  ++console().version;
}

void scrollUpOne() {
  Console& c = console();
  if (graphicsActive()) {
    scrollTextCells(1, true, 0, 0, c.rows - 1, c.cols - 1, c.attr);
    return;
  }
  // The rows overlap, hence memmove. With 25 rows, 24 move up and the last is blanked in the
  // current attribute.
  std::memmove(&c.cells[0][0], &c.cells[1][0], sizeof(c.cells[0]) * (c.rows - 1));
  for (int x = 0; x < c.cols; ++x)
    c.cells[c.rows - 1][x] = static_cast<uint16_t>(c.attr << 8 | ' ');
}

// Console output as the BIOS teletype does it, except that the cursor wraps
// only when the next character arrives, so that a text ending in the last
// column of the last row does not scroll the screen.
void emit(unsigned char ch) {
  Console& c = console();
  switch (ch) {
    case 7:
      ++c.bells;
      touch();
      return;
    case 8:
      if (c.curx > 1) --c.curx;
      c.pendingWrap = false;
      touch();
      return;
    case 10:
      c.pendingWrap = false;
      if (c.cury < c.rows)
        ++c.cury;
      else
        scrollUpOne();
      touch();
      return;
    case 13:
      c.curx = 1;
      c.pendingWrap = false;
      touch();
      return;
    default:
      break;
  }
  // On 80 columns the 80th character leaves curx at 80 with pendingWrap set; the 81st wraps here
  // first and lands in column 1 of the next row. A carriage return or line feed in between clears
  // the flag, so a full row followed by both moves down one row, not two.
  if (c.pendingWrap) {
    c.pendingWrap = false;
    c.curx = 1;
    if (c.cury < c.rows)
      ++c.cury;
    else
      scrollUpOne();
  }
  if (graphicsActive())
    drawTextCell(c.curx - 1, c.cury - 1, ch, c.attr);
  else
    c.cells[c.cury - 1][c.curx - 1] = static_cast<uint16_t>(c.attr << 8 | ch);
  if (c.curx < c.cols)
    ++c.curx;
  else
    c.pendingWrap = true;
  touch();
}

bool inside(int x, int y) {
  return x >= 1 && y >= 1 && x <= console().cols && y <= console().rows;
}
}  // namespace

void resetConsole() {
  console() = Console{};
  directvideo = 1;
}

void setDisplay(int cols, int rows, int viewCols, int viewRows, int mode) {
  Console& c = console();
  c.cols = cols < 1 ? 1 : cols > kMaxCols ? kMaxCols : cols;
  c.rows = rows < 1 ? 1 : rows > kMaxRows ? kMaxRows : rows;
  // The view is cut to the size already limited above, so these lines must follow it. The cursor
  // is pulled in last, which keeps emit() writing inside the new screen.
  c.viewCols = viewCols > c.cols ? c.cols : viewCols;
  c.viewRows = viewRows > c.rows ? c.rows : viewRows;
  c.mode = mode;
  if (c.curx > c.cols) c.curx = c.cols;
  if (c.cury > c.rows) c.cury = c.rows;
  touch();
}

void gotoxy(int x, int y) {
  if (!inside(x, y)) return;  // the console library ignores positions off the screen
  console().curx = x;
  console().cury = y;
  console().pendingWrap = false;
  touch();
}

int wherex() {
  return console().curx;
}
int wherey() {
  return console().cury;
}

// Only later writes use the attribute. Nothing on the screen changes, so version stays as it is.
void textattr(int attr) {
  console().attr = static_cast<uint8_t>(attr);
}

// Blanks from the cursor's own column to the end of the row and leaves the cursor where it is.
void clreol() {
  Console& c = console();
  if (graphicsActive()) {
    fillTextCells(c.curx - 1, c.cury - 1, c.cols - 1, c.cury - 1, c.attr);
    return;
  }
  for (int x = c.curx; x <= c.cols; ++x)
    c.cells[c.cury - 1][x - 1] = static_cast<uint16_t>(c.attr << 8 | ' ');
  touch();
}

void clrscr() {
  Console& c = console();
  if (graphicsActive())
    fillTextCells(0, 0, c.cols - 1, c.rows - 1, c.attr);
  else
    for (int y = 0; y < c.rows; ++y)
      for (int x = 0; x < c.cols; ++x) c.cells[y][x] = static_cast<uint16_t>(c.attr << 8 | ' ');
  c.curx = c.cury = 1;
  c.pendingWrap = false;
  touch();
}

int vcprintf(const char* fmt, va_list ap) {
  char buf[512];
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  if (n < 0) return n;
  // vsnprintf() returns the length the whole text would have had. A text of 600 characters is cut
  // to the 511 that fit, and 511 is returned.
  int len = n < static_cast<int>(sizeof buf) ? n : static_cast<int>(sizeof buf) - 1;
  for (int i = 0; i < len; ++i) emit(static_cast<unsigned char>(buf[i]));
  return len;
}

int cprintf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = vcprintf(fmt, ap);
  va_end(ap);
  return n;
}

int cputs(const char* s) {
  int n = 0;
  for (; *s; ++s, ++n) emit(static_cast<unsigned char>(*s));
  return n;
}

int putch(int ch) {
  emit(static_cast<unsigned char>(ch));
  return ch;
}

// There are no smaller text windows here: the window reported is the whole screen, from 1,1 to the
// last column and row.
void gettextinfo(text_info* info) {
  const Console& c = console();
  info->winleft = 1;
  info->wintop = 1;
  info->winright = static_cast<unsigned char>(c.cols);
  info->winbottom = static_cast<unsigned char>(c.rows);
  info->attribute = c.attr;
  info->normattr = 7;
  info->currmode = static_cast<unsigned char>(c.mode);
  info->screenheight = static_cast<unsigned char>(c.rows);
  info->screenwidth = static_cast<unsigned char>(c.cols);
  info->curx = static_cast<unsigned char>(c.curx);
  info->cury = static_cast<unsigned char>(c.cury);
}

void setcursortype(int type) {
  console().cursorType = type;
  touch();
}

// Writes two bytes a cell, character then attribute, row by row, so dest must hold 2 * width *
// height bytes: 40 for 10 columns by 2 rows. A rectangle that is reversed or leaves the screen
// returns 0 with dest untouched.
int gettext(int left, int top, int right, int bottom, void* dest) {
  if (!inside(left, top) || !inside(right, bottom) || left > right || top > bottom) return 0;
  auto* out = static_cast<unsigned char*>(dest);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      uint16_t cell = graphicsActive() ? readTextCell(x - 1, y - 1) : console().cells[y - 1][x - 1];
      *out++ = static_cast<unsigned char>(cell & 0xFF);
      *out++ = static_cast<unsigned char>(cell >> 8);
    }
  return 1;
}

// Takes the byte layout gettext() writes, so a saved rectangle can be put back. The cursor does
// not move.
int puttext(int left, int top, int right, int bottom, const void* src) {
  if (!inside(left, top) || !inside(right, bottom) || left > right || top > bottom) return 0;
  const auto* in = static_cast<const unsigned char*>(src);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      if (graphicsActive())
        drawTextCell(x - 1, y - 1, in[0], in[1]);
      else
        console().cells[y - 1][x - 1] = static_cast<uint16_t>(in[1] << 8 | in[0]);
      in += 2;
    }
  touch();
  return 1;
}

// Edges are inclusive. Bottom and right are cut to the screen, while a negative top or left makes
// the call do nothing.
void scrollWindow(int lines, int up, int top, int left, int bottom, int right, uint8_t fillAttr) {
  Console& c = console();
  if (bottom >= c.rows) bottom = c.rows - 1;
  if (right >= c.cols) right = c.cols - 1;
  if (top < 0 || left < 0 || top > bottom || left > right) return;
  if (graphicsActive()) {
    scrollTextCells(lines, up != 0, top, left, bottom, right, fillAttr);
    return;
  }
  int height = bottom - top + 1;
  if (lines <= 0 || lines >= height) lines = height;  // 0: blank the whole window
  uint16_t blank = static_cast<uint16_t>(fillAttr << 8 | ' ');
  for (int i = 0; i < height; ++i) {
    // Rows are filled starting at the edge the text moves towards, so each source row is read
    // before it is overwritten. For rows 0 to 4 moved up by 2, rows 0 to 2 take rows 2 to 4, and
    // rows 3 and 4 become blank.
    int y = up ? top + i : bottom - i;
    int from = up ? y + lines : y - lines;
    for (int x = left; x <= right; ++x) {
      bool fromInside = up ? from <= bottom : from >= top;
      c.cells[y][x] = fromInside ? c.cells[from][x] : blank;
    }
  }
  touch();
}

uint16_t cellAt(int row0, int col0) {
  // Outside the limits the answer is a space in attribute 7. The limits are the largest screen,
  // not the current one.
  if (row0 < 0 || col0 < 0 || row0 >= kMaxRows || col0 >= kMaxCols) return 0x0720;
  return console().cells[row0][col0];
}

}  // namespace pc
