#include "platform/front/term_look.h"

#include "platform/machine/font8x8.h"

namespace pc {

namespace {

// Relative brightness of a CGA colour (0..1000).
int luminance(uint8_t colour) {
  uint32_t rgb = kCgaPalette[colour & 15];
  return static_cast<int>(
      (299 * (rgb >> 16 & 0xFF) + 587 * (rgb >> 8 & 0xFF) + 114 * (rgb & 0xFF)) / 255);
}

bool isBraille(char32_t ch) {
  return ch >= 0x2801 && ch <= 0x28FF;
}

// The terminal's number for a CGA colour (CGA order, blue first, to the
// terminal's, red first), shown as text or as a background. With fewer than
// 16 colours a bright one is its normal one; dark grey, which eight colours
// do not have, is light grey as text and black behind it, whichever of the
// two reads on the other.
int terminalColour(uint8_t cga, bool asText, int colours) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (colours >= 16) return kAnsi[cga & 7] + (cga & 8);
  if (cga == 8) return asText ? 7 : 0;
  return kAnsi[cga & 7];
}

}  // namespace

TermLook lookOf(const TermCell& cell, int colours, char32_t* shown) {
  TermLook look;
  *shown = cell.ch;
  look.reverse = luminance(cell.bg) > luminance(cell.fg);
  if (cell.fg == cell.bg) {
    *shown = U' ';
    look.reverse = cell.bg != 0;
  }
  const bool dots = isBraille(*shown);
  if (!look.reverse && (cell.fg & 8) && colours == 0 && !dots) look.bold = true;
  if (colours >= 8) {
    // Reverse video swaps the colours back.
    const uint8_t text = look.reverse ? cell.bg : cell.fg, back = look.reverse ? cell.fg : cell.bg;
    int fg = terminalColour(text, true, colours), bg = terminalColour(back, false, colours);
    // A bright colour on its own normal one (white on light grey) would
    // vanish with eight colours: text is then bold, dots the grey that reads.
    if (fg == bg && text != back) {
      if (dots)
        fg = bg == 7 ? 0 : 7;
      else
        look.bold = true;
    }
    // The terminal's own colours stand for light grey text on black.
    look.fg = !cell.solid && text == 7 ? -1 : fg;
    look.bg = !cell.solid && back == 0 ? -1 : bg;
  }
  return look;
}

}  // namespace pc
