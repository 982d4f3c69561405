// The graphics library of the field computer: the CGA driver linked into the
// program, its two modes and the drawing calls the screens use. Coordinates
// are screen pixels (x to the right, y down, (0, 0) the top left corner);
// there are no viewports: everything is clipped at the edges of the screen.
//
// Modes: CGAC0 .. CGAC3 are 320 x 200 in four colours (0 the background,
// 1 .. 3 from the mode's palette), CGAHI is 640 x 200 in two. The field
// computer's display shows the top left part of the framebuffer, as many
// pixels as its text screen has cells (320 x 200 on the Allegro, 192 x 128 on
// the Pro4000).
//
// Console output in graphics mode (gotoxy, cprintf, putch, clreol, puttext...)
// draws 8 x 8 glyphs into the framebuffer at the character cells: cell
// (column c, row r) covers x = 8(c - 1) .. 8c - 1, y = 8(r - 1) .. 8r - 1. A
// text attribute gives the cell's colours: foreground (the low four bits) and
// background (bits 4 to 6), each taken modulo the number of colours, so
// attribute 7 is colour 3 on the background (colour 1 in two colours) and
// the reverse video 0x70 is the background colour on colour 3. Graphics mode
// shows no text cursor.
//
// initgraph clears the screen, as setting a video mode does; closegraph
// returns to the text mode that was on before, with the text screen blank
// (attribute 7) and the cursor at the top left.
#pragma once
#include <cstdint>
#include <vector>

namespace pc {

// Drivers, modes and results of the library.
enum { DETECT = 0, CGA = 1 };
enum { CGAC0 = 0, CGAC1 = 1, CGAC2 = 2, CGAC3 = 3, CGAHI = 4 };
enum {
  grOk = 0,
  grNoInitGraph = -1,
  grNotDetected = -2,
  grFileNotFound = -3,
  grInvalidDriver = -4,
  grInvalidMode = -10,
  grError = -11,
  grInvalidFont = -13,
  grInvalidFontNum = -14,
};
// Text styles: the default font (8 x 8 glyphs of the CGA character set) only.
enum { DEFAULT_FONT = 0, HORIZ_DIR = 0, VERT_DIR = 1 };
// How putimage combines the saved pixels with the screen.
enum { COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4 };

// The CGA driver linked into the program; registerbgidriver(CGA_driver)
// makes it known, which initgraph needs (there are no driver files).
void CGA_driver();
int registerbgidriver(void (*driver)());

// Sets the graphics mode: *graphdriver CGA (or DETECT, which picks CGAHI)
// with *graphmode one of the modes above. The directory plays no part. On
// failure *graphdriver holds the error and the text mode stays.
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
void closegraph();
// The result of the last call that can fail, reset to grOk when read.
int graphresult();

void cleardevice();  // the whole screen in the background colour, position (0, 0)
int getmaxx();
int getmaxy();
int getmaxcolor();

void setcolor(int color);  // taken modulo the number of colours
int getcolor();
int getbkcolor();  // always 0: the CGA modes draw the background as colour 0

void putpixel(int x, int y, int color);
unsigned getpixel(int x, int y);  // 0 off the screen
// Bresenham, in the current colour, both ends included. Where the exact line
// passes half way between two pixels, the one towards the end with the
// smaller major coordinate is taken, so that a line drawn either way round
// has the same pixels.
void line(int x1, int y1, int x2, int y2);
void rectangle(int left, int top, int right, int bottom);

// The current position, used and moved on by outtext.
void moveto(int x, int y);
int getx();
int gety();
// charsize 1 draws 8 x 8 pixels a character, 2 doubles them, up to 10.
// Another font or VERT_DIR is refused (grInvalidFont, grError) and the
// style stays as it was.
void settextstyle(int font, int direction, int charsize);
// The text's glyphs in the current colour with the top left corner of the
// first at the current position; the pixels between the strokes are left as
// they were. outtext moves the position to the end of the text.
void outtext(const char* text);
void outtextxy(int x, int y, const char* text);
int textwidth(const char* text);
int textheight(const char* text);

// Saved screen areas: a header (the width less one and the height less one,
// two little-endian 16-bit words) and the rows of pixels, each row packed
// into whole bytes, 2 bits a pixel in four colours and 1 in two, the leftmost
// pixel in the high bits. imagesize gives the bytes getimage writes
// (0xFFFF when that would be 64 KiB or more, as the library of the machine
// says it); pixels off the screen read as 0 and are not put back.
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* bitmap);
void putimage(int left, int top, const void* bitmap, int op);

// For the console, the picture of the screen and tests. -----------------

bool graphicsActive();
int framebufferWidth();   // 0 in text mode
int framebufferHeight();  // 0 in text mode
int framebufferColours();
// The colours of the mode (0 .. framebufferColours() - 1) of a row of pixels,
// framebufferWidth() of them; nothing off the screen or in text mode.
const uint8_t* framebufferRow(int y);
// The CGA palette index (0-15) that a colour of the current mode shows.
uint8_t paletteIndex(int color);

// Character cells of the framebuffer, 0-based; off the screen they are left out.
void drawTextCell(int col0, int row0, unsigned char ch, uint8_t attr);
void fillTextCells(int left0, int top0, int right0, int bottom0, uint8_t attr);
// Moves the cell rows top0..bottom0 of the columns left0..right0 up (or down)
// by lines rows, filling the freed ones with the background of attr.
void scrollTextCells(int lines, bool up, int top0, int left0, int bottom0, int right0,
                     uint8_t attr);
// The character and attribute a cell shows when it holds exactly a glyph of
// the font in two colours (or is of one colour: a blank); character 0 when it
// holds anything else.
uint16_t readTextCell(int col0, int row0);

// The framebuffer's pixels, one byte each (none in text mode), and put back
// from such a copy (one of another size is not put back).
void copyFramebuffer(std::vector<uint8_t>& into);
void restoreFramebuffer(const std::vector<uint8_t>& from);

// Puts the graphics library back to power-on state (text mode, nothing
// registered), without touching the text screen.
void resetGraphics();

}  // namespace pc
