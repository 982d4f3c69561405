/*
 * Drawing works on one picture with a byte per pixel, holding colours of the mode rather than
 * palette indexes. initgraph creates the picture and closegraph frees it; the calls between share
 * one state for colour, position, character size and last error. Single pixels are clipped in
 * plot, while saved images and scrolling clip whole rows with onScreen. Calls that change pixels
 * then raise the console's version counter once, not per pixel.
 */
#include "platform/machine/graphics.h"

#include <cstring>
#include <optional>

#include "platform/machine/font8x8.h"
#include "platform/machine/text_screen.h"

namespace pc {

namespace {

// The colours 1 .. 3 of the four-colour palettes (CGA palette indexes).
constexpr uint8_t kPalettes[4][3] = {{10, 12, 14}, {11, 13, 15}, {2, 4, 6}, {3, 5, 7}};

// The defaults are the power-on state, which resetGraphics restores by assigning a fresh value. fb
// holds a picture exactly while active is true, so code that has checked active may use fb
// directly.
struct Graphics {
  bool registered = false;
  bool active = false;
  int mode = CGAC1;
  int colours = 4;
  int result = grOk;
  int color = 3;
  int cpx = 0, cpy = 0;
  int charSize = 1;
  std::optional<IndexedImage> fb;  // colours of the mode, 0 the background
};

Graphics g;

void changed() {
  ++console().version;
}

bool inside(int x, int y) {
  return g.fb && x >= 0 && y >= 0 && x < g.fb->width && y < g.fb->height;
}

void plot(int x, int y, int color) {
  if (inside(x, y)) g.fb->at(x, y) = static_cast<uint8_t>(color);
}

// The cast to unsigned keeps negative colours in range: with four colours, -1 becomes 3 and 5
// becomes 1.
uint8_t modeColour(int color) {
  return static_cast<uint8_t>(static_cast<unsigned>(color) % static_cast<unsigned>(g.colours));
}

int bitsPerPixel() {
  return g.colours == 4 ? 2 : 1;
}

struct Rect {
  int left, top, right, bottom;
};
Rect normalised(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  return {left, top, right, bottom};
}

// Four header bytes plus rows rounded up to whole bytes: ten pixels at 2 bits take 20 bits, so 3
// bytes a row. A full 320 x 200 screen gives 4 + 200 * 80 = 16004.
unsigned long bytesFor(const Rect& r) {
  unsigned long width = static_cast<unsigned long>(r.right - r.left) + 1;
  unsigned long height = static_cast<unsigned long>(r.bottom - r.top) + 1;
  return 4 + height * ((width * static_cast<unsigned long>(bitsPerPixel()) + 7) / 8);
}

void drawGlyph(int x, int y, unsigned char ch) {
  const uint8_t* rows = cgaGlyph(ch);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      if (rows[r] & (0x80 >> c))
        for (int dy = 0; dy < g.charSize; ++dy)
          for (int dx = 0; dx < g.charSize; ++dx)
            plot(x + c * g.charSize + dx, y + r * g.charSize + dy, g.color);
}

void fillCell(int col0, int row0, uint8_t colour) {
  for (int y = row0 * 8; y < row0 * 8 + 8; ++y)
    for (int x = col0 * 8; x < col0 * 8 + 8; ++x) plot(x, y, colour);
}

}  // namespace

void CGA_driver() {}

int registerbgidriver(void (*driver)()) {
  if (driver != CGA_driver) {
    g.result = grInvalidDriver;
    return grInvalidDriver;
  }
  g.registered = true;
  return CGA;
}

void initgraph(int* graphdriver, int* graphmode, const char*) {
  int driver = *graphdriver, mode = *graphmode;
  if (driver == DETECT) {
    driver = CGA;
    mode = CGAHI;
  }
  int error = grOk;
  if (driver != CGA)
    error = grInvalidDriver;
  else if (!g.registered)
    error = grFileNotFound;  // no driver file is ever found: it must be linked in
  else if (mode < CGAC0 || mode > CGAHI)
    error = grInvalidMode;
  // The caller's driver variable now holds the error, so it must be set again before another try.
  // A graphics mode that was already on keeps running.
  if (error != grOk) {
    *graphdriver = error;
    g.result = error;
    return;
  }
  *graphdriver = driver;
  *graphmode = mode;
  g.active = true;
  g.mode = mode;
  g.colours = mode == CGAHI ? 2 : 4;
  g.fb.emplace(mode == CGAHI ? 640 : 320, 200);
  g.color = g.colours - 1;
  g.cpx = g.cpy = 0;
  g.charSize = 1;
  g.result = grOk;
  blankTextScreen();  // setting a video mode clears the screen
}

void closegraph() {
  if (!g.active) return;
  // Graphics mode ends before the text screen is blanked, so graphicsActive() already answers
  // false while blankTextScreen runs.
  g.active = false;
  g.fb.reset();
  blankTextScreen();
}

int graphresult() {
  int r = g.result;
  g.result = grOk;
  return r;
}

void resetGraphics() {
  g = Graphics{};
}

bool graphicsActive() {
  return g.active;
}
int framebufferWidth() {
  return g.fb ? g.fb->width : 0;
}
int framebufferHeight() {
  return g.fb ? g.fb->height : 0;
}
const uint8_t* framebufferRow(int y) {
  return g.fb && y >= 0 && y < g.fb->height ? &g.fb->at(0, y) : nullptr;
}
void copyFramebuffer(std::vector<uint8_t>& into) {
  if (g.active && g.fb)
    into.assign(g.fb->pixels.begin(), g.fb->pixels.end());
  else
    into.clear();
}

void restoreFramebuffer(const std::vector<uint8_t>& from) {
  // The four-colour modes have 64000 pixels and CGAHI 128000, so the size check stops a copy from
  // crossing between them. Copies from CGAC0 to CGAC3 are interchangeable and show in the current
  // palette.
  if (g.active && g.fb && from.size() == g.fb->pixels.size()) {
    std::memcpy(g.fb->pixels.data(), from.data(), from.size());
    changed();
  }
}

int framebufferColours() {
  return g.colours;
}

uint8_t paletteIndex(int color) {
  uint8_t c = modeColour(color);
  if (c == 0) return 0;
  if (g.colours == 2) return 15;
  // Colour 0 has no entry in the table, hence the - 1: colour 2 in CGAC1 is kPalettes[1][1], index
  // 13.
  return kPalettes[g.mode & 3][c - 1];
}

void cleardevice() {
  if (!g.active) {
    g.result = grNoInitGraph;
    return;
  }
  std::memset(g.fb->pixels.data(), 0, g.fb->pixels.size());
  g.cpx = g.cpy = 0;
  changed();
}

int getmaxx() {
  return g.fb ? g.fb->width - 1 : 0;
}
int getmaxy() {
  return g.fb ? g.fb->height - 1 : 0;
}
int getmaxcolor() {
  return g.colours - 1;
}

void setcolor(int color) {
  g.color = modeColour(color);
}
int getcolor() {
  return g.color;
}
int getbkcolor() {
  return 0;
}

void putpixel(int x, int y, int color) {
  plot(x, y, modeColour(color));
  changed();
}

unsigned getpixel(int x, int y) {
  return inside(x, y) ? g.fb->at(x, y) : 0;
}

void line(int x1, int y1, int x2, int y2) {
  int dx = x2 - x1, dy = y2 - y1;
  bool steep = (dy < 0 ? -dy : dy) > (dx < 0 ? -dx : dx);
  // Along the major axis, always from the smaller coordinate.
  if (steep) {
    // A steep line is walked with x and y exchanged, so the loop still moves one pixel at a time
    // along the longer axis and leaves no gaps; plot gets them changed back.
    std::swap(x1, y1);
    std::swap(x2, y2);
  }
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  dx = x2 - x1;
  dy = y2 - y1;
  int step = dy < 0 ? -1 : 1;
  if (dy < 0) dy = -dy;
  // y steps only when d is above 0, so a tie keeps the old y. From (0, 0) to (4, 2) d starts at 0
  // and the pixels are (0, 0), (1, 0), (2, 1), (3, 1), (4, 2): at x = 1 the exact 0.5 stays on row
  // 0.
  int d = 2 * dy - dx;  // twice the distance past the midpoint, times dx
  for (int x = x1, y = y1; x <= x2; ++x) {
    if (steep)
      plot(y, x, g.color);
    else
      plot(x, y, g.color);
    if (d > 0) {
      y += step;
      d -= 2 * dx;
    }
    d += 2 * dy;
  }
  changed();
}

void rectangle(int left, int top, int right, int bottom) {
  line(left, top, right, top);
  line(right, top, right, bottom);
  line(right, bottom, left, bottom);
  line(left, bottom, left, top);
}

void moveto(int x, int y) {
  g.cpx = x;
  g.cpy = y;
}
int getx() {
  return g.cpx;
}
int gety() {
  return g.cpy;
}

void settextstyle(int font, int direction, int charsize) {
  if (font != DEFAULT_FONT) {
    g.result = grInvalidFontNum;
    return;
  }
  if (direction != HORIZ_DIR) {
    g.result = grError;
    return;
  }
  g.charSize = charsize < 1 ? 1 : charsize > 10 ? 10 : charsize;
}

int textwidth(const char* text) {
  return static_cast<int>(std::strlen(text)) * 8 * g.charSize;
}
int textheight(const char*) {
  return 8 * g.charSize;
}

void outtextxy(int x, int y, const char* text) {
  if (!g.active) {
    g.result = grNoInitGraph;
    return;
  }
  for (const char* p = text; *p; ++p, x += 8 * g.charSize)
    drawGlyph(x, y, static_cast<unsigned char>(*p));
  changed();
}

void outtext(const char* text) {
  outtextxy(g.cpx, g.cpy, text);
  g.cpx += textwidth(text);
}

unsigned imagesize(int left, int top, int right, int bottom) {
  unsigned long bytes = bytesFor(normalised(left, top, right, bottom));
  return bytes >= 0xFFFF ? 0xFFFFu : static_cast<unsigned>(bytes);
}

namespace {
// The columns x0 .. x1 of row y from left to right (inclusive) that lie on the screen.
bool onScreen(int y, int left, int right, int* x0, int* x1) {
  // The columns are written only for a row on the screen, and they cross when the span lies wholly
  // to one side, so callers use them only after a true answer.
  if (!g.fb || y < 0 || y >= g.fb->height) return false;
  *x0 = left < 0 ? 0 : left;
  *x1 = right >= g.fb->width ? g.fb->width - 1 : right;
  return *x0 <= *x1;
}
}  // namespace

void getimage(int left, int top, int right, int bottom, void* bitmap) {
  Rect r = normalised(left, top, right, bottom);
  auto* out = static_cast<uint8_t*>(bitmap);
  int w = r.right - r.left, h = r.bottom - r.top;  // one less than the sizes
  out[0] = static_cast<uint8_t>(w);
  out[1] = static_cast<uint8_t>(w >> 8);
  out[2] = static_cast<uint8_t>(h);
  out[3] = static_cast<uint8_t>(h >> 8);
  const int bpp = bitsPerPixel(), perByte = 8 / bpp, rowBytes = ((w + 1) * bpp + 7) / 8;
  uint8_t* p = out + 4;
  for (int y = r.top; y <= r.bottom; ++y, p += rowBytes) {
    // Clearing the row first makes pixels off the screen read as 0 and gives the OR below empty
    // bits to fill.
    std::memset(p, 0, static_cast<size_t>(rowBytes));
    int x0, x1;
    if (!onScreen(y, r.left, r.right, &x0, &x1)) continue;
    const uint8_t* src = &g.fb->at(0, y);
    // The pixels packed from the top bits down, a byte at a time.
    uint8_t* q = p + (x0 - r.left) / perByte;
    // Columns clipped on the left still take up room in the row, so packing starts part way in: in
    // four colours, left = -5 gives x0 - left = 5, hence byte 1 and shift 4.
    int shift = 8 - bpp * ((x0 - r.left) % perByte + 1);
    for (int x = x0; x <= x1; ++x) {
      *q |= static_cast<uint8_t>(src[x] << shift);
      if ((shift -= bpp) < 0) shift = 8 - bpp, ++q;
    }
  }
}

void putimage(int left, int top, const void* bitmap, int op) {
  const auto* in = static_cast<const uint8_t*>(bitmap);
  // The header holds the sizes less one, so both loops include their last index. The bits per
  // pixel come from the current mode, not from the bitmap, which must have been saved with as many
  // colours.
  const int w = in[0] | in[1] << 8, h = in[2] | in[3] << 8;
  const int bpp = bitsPerPixel(), perByte = 8 / bpp, rowBytes = ((w + 1) * bpp + 7) / 8;
  const unsigned mask = static_cast<unsigned>(g.colours - 1);
  const uint8_t* p = in + 4;
  for (int j = 0; j <= h; ++j, p += rowBytes) {
    int x0, x1;
    if (!onScreen(top + j, left, left + w, &x0, &x1)) continue;
    uint8_t* dst = &g.fb->at(0, top + j);
    const uint8_t* q = p + (x0 - left) / perByte;
    int shift = 8 - bpp * ((x0 - left) % perByte + 1);
    for (int x = x0; x <= x1; ++x) {
      // v and old both lie within mask, so XOR, OR and AND stay in the mode's range; NOT needs the
      // mask again: colour 1 of four becomes 2.
      unsigned v = (*q >> shift) & mask;
      if ((shift -= bpp) < 0) shift = 8 - bpp, ++q;
      const unsigned old = dst[x];
      switch (op) {
        case XOR_PUT:
          v ^= old;
          break;
        case OR_PUT:
          v |= old;
          break;
        case AND_PUT:
          v &= old;
          break;
        case NOT_PUT:
          v = ~v & mask;
          break;
        default:
          break;
      }
      dst[x] = static_cast<uint8_t>(v);
    }
  }
  changed();
}

// Paints strokes and background alike, so nothing of the earlier cell shows through. charSize
// plays no part here.
void drawTextCell(int col0, int row0, unsigned char ch, uint8_t attr) {
  if (!g.fb) return;
  const uint8_t fg = modeColour(attrForeground(attr)), bg = modeColour(attrBackground(attr));
  const uint8_t* rows = cgaGlyph(ch);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) plot(col0 * 8 + c, row0 * 8 + r, (rows[r] & (0x80 >> c)) ? fg : bg);
  changed();
}

void fillTextCells(int left0, int top0, int right0, int bottom0, uint8_t attr) {
  if (!g.fb) return;
  const uint8_t bg = modeColour(attrBackground(attr));
  for (int r = top0; r <= bottom0; ++r)
    for (int c = left0; c <= right0; ++c) fillCell(c, r, bg);
  changed();
}

void scrollTextCells(int lines, bool up, int top0, int left0, int bottom0, int right0,
                     uint8_t attr) {
  if (!g.fb || top0 > bottom0 || left0 > right0) return;
  const int height = bottom0 - top0 + 1;
  // Zero lines, or at least as many as the area has, clear the whole area.
  if (lines <= 0 || lines >= height) lines = height;
  const uint8_t bg = modeColour(attrBackground(attr));
  int x0, x1;
  for (int i = 0; i < height; ++i) {
    // Rows are handled in an order that reads each source before it is overwritten. Up by 2 in
    // rows 0 to 4: row 0 takes row 2, row 2 takes row 4, and rows 3 and 4 are filled.
    int row = up ? top0 + i : bottom0 - i;
    int from = up ? row + lines : row - lines;
    bool fromInside = up ? from <= bottom0 : from >= top0;
    for (int y = 0; y < 8; ++y) {
      const int ty = row * 8 + y, fy = from * 8 + y;
      if (!onScreen(ty, left0 * 8, right0 * 8 + 7, &x0, &x1)) continue;
      uint8_t* dst = &g.fb->at(x0, ty);
      const size_t n = static_cast<size_t>(x1 - x0 + 1);
      if (fromInside && fy >= 0 && fy < g.fb->height)
        std::memmove(dst, &g.fb->at(x0, fy), n);
      else
        std::memset(dst, bg, n);
    }
  }
  changed();
}

uint16_t readTextCell(int col0, int row0) {
  if (!g.fb || col0 < 0 || row0 < 0 || col0 * 8 + 8 > g.fb->width || row0 * 8 + 8 > g.fb->height)
    return 0;
  auto cell = glyphInCell(*g.fb, col0 * 8, row0 * 8);
  if (!cell) return 0;
  // The colours back as the text colours that give them: the brightest
  // colour as light grey, so that attribute 7 reads back as 7.
  auto text = [](uint8_t c) { return c == g.colours - 1 ? 7 : c; };
  // A blank shows one colour, so its foreground is chosen to differ from the background: over
  // colour 0 it reads back as 0x0720, over the brightest colour as 0x7020.
  if (cell->fg == cell->bg) cell->fg = cell->bg == 0 ? g.colours - 1 : 0;  // a blank
  return static_cast<uint16_t>((text(cell->bg) << 4 | text(cell->fg)) << 8 | cell->ch);
}

}  // namespace pc
