#include "platform/terminal_style.h"

#include <cstring>

#include "platform/font8x8.h"

// ncurses last: its macros must not meet the declarations above.
#include <ncurses.h>

namespace pc {

namespace {

bool g_colour = false;
bool g_defaultColours = false;
short g_pairs[16][16];  // made on first use; 0 for none yet
short g_nextPair = 1;

// Relative brightness of a CGA colour (0..1000).
int luminance(uint8_t colour) {
  uint32_t rgb = kCgaPalette[colour & 15];
  return static_cast<int>(
      (299 * (rgb >> 16 & 0xFF) + 587 * (rgb >> 8 & 0xFF) + 114 * (rgb & 0xFF)) / 255);
}

// The terminal's own colours stand for light grey text on black, so that
// ordinary and reverse video text look as they do on a terminal without
// colours.
short terminalColour(uint8_t cga, bool asText) {
  if (g_defaultColours && (asText ? cga == 7 : cga == 0)) return -1;
  // CGA order (blue first) to the terminal's (red first), bright ones above 7.
  static constexpr short kAnsi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  short c = kAnsi[cga & 7];
  return (cga & 8) && COLORS >= 16 ? static_cast<short>(c + 8) : c;
}

attr_t colourPair(uint8_t text, uint8_t back) {
  short fg = terminalColour(text, true), bg = terminalColour(back, false);
  if (fg == -1 && bg == -1) return COLOR_PAIR(0);
  short& pair = g_pairs[text & 15][back & 15];
  if (pair == 0 && g_nextPair < COLOR_PAIRS && g_nextPair < 256 &&
      init_pair(g_nextPair, fg, bg) == OK)
    pair = g_nextPair++;
  return COLOR_PAIR(pair);
}

}  // namespace

void startTerminalColours() {
  g_colour = has_colors() && start_color() == OK;
  g_defaultColours = g_colour && use_default_colors() == OK;
  std::memset(g_pairs, 0, sizeof g_pairs);
  g_nextPair = 1;
}

CellStyle styleFor(uint8_t fg, uint8_t bg) {
  CellStyle s;
  bool reverse = luminance(bg) > luminance(fg);
  if (fg == bg) {
    s.blank = true;
    reverse = bg != 0;
  }
  // Reverse video swaps the pair's colours back.
  if (reverse)
    s.attrs |= A_REVERSE;
  else if ((fg & 8) && !(g_colour && COLORS >= 16))
    s.attrs |= A_BOLD;
  if (g_colour) s.attrs |= reverse ? colourPair(bg, fg) : colourPair(fg, bg);
  return s;
}

}  // namespace pc
