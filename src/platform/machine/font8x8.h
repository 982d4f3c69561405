// The 8x8 glyphs of the field computer's screen (the CGA character set, all
// 256 codes of code page 437, built into the program), the way back from a
// cell of pixels to the character it shows, and the drawing of one text cell
// into an image of colour indexes (shared by screenshots and the graphics
// framebuffer).
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace pc {

// Eight rows a character, the leftmost pixel in the top bit. Made at build
// time from the IBM CGA ROM font of Debian's fonts-pc.
extern const uint8_t kCgaGlyphs[256][8];

inline const uint8_t* cgaGlyph(unsigned char ch) {
  return kCgaGlyphs[ch];
}

// The eight rows of a glyph as one number, the top row in the high byte.
uint64_t glyphBits(const uint8_t rows[8]);

// The character whose glyph is exactly these pixels; a blank cell is ' '
// (codes 0 and 255 draw the same blank).
std::optional<unsigned char> characterOfGlyph(uint64_t bits);

// The sixteen colours of the CGA palette as 0xRRGGBB.
extern const uint32_t kCgaPalette[16];

// An image of palette indexes, row by row.
struct IndexedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  IndexedImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  uint8_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

// What an 8 x 8 cell of colour values at (x, y) shows when it is text: one
// glyph of the font in two colours, or one colour alone (a blank, fg = bg).
// Where both colours could be the glyph's, colour 0 is taken as the
// background, else the lower one. Nothing for any other cell (a picture).
// The cell must lie inside the image.
struct CellGlyph {
  unsigned char ch;
  uint8_t fg, bg;
};
std::optional<CellGlyph> glyphInCell(const IndexedImage& image, int x, int y);

// Draws a code page 437 character with colours fg and bg (palette indexes)
// with its top left corner at pixel (x, y); pixels off the image are left out.
void drawCell(IndexedImage& image, int x, int y, unsigned char ch, uint8_t fg, uint8_t bg);

// The colours of a text attribute: foreground 0-15, background 0-7 (bit 7 blinks).
inline uint8_t attrForeground(uint8_t attr) {
  return attr & 0x0F;
}
inline uint8_t attrBackground(uint8_t attr) {
  return (attr >> 4) & 0x07;
}

}  // namespace pc
