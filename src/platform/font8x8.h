// The 8x8 glyphs of the field computer's screen, and the drawing of one text
// cell into an image of colour indexes (shared by screenshots and the
// graphics framebuffer).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace pc {

// The VGA 8x8 console font of Debian's console-setup-linux package.
constexpr const char* kConsoleFontPath = "/usr/share/consolefonts/Uni2-VGA8.psf.gz";

class Font8x8 {
 public:
  // Reads a PSF1 or PSF2 font (gzip or plain) of 8x8 glyphs with a Unicode table.
  bool load(const std::string& path, std::string* error);
  // Eight rows, the leftmost pixel in the top bit; a blank for characters the font lacks.
  const uint8_t* glyphFor(char32_t unicode) const;
  const uint8_t* cp437Glyph(unsigned char ch) const;

 private:
  std::vector<uint8_t> glyphs_;  // 8 bytes a glyph
  std::unordered_map<char32_t, uint32_t> index_;
  std::array<uint8_t, 8> blank_{};
};

// The console font, loaded on first use; nullptr (and a message) when it cannot be read.
const Font8x8* consoleFont(std::string* error);

// The sixteen colours of the CGA palette as 0xRRGGBB.
extern const uint32_t kCgaPalette[16];

// An image of palette indexes, row by row.
struct IndexedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  IndexedImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Draws a code page 437 character with colours fg and bg (palette indexes)
// with its top left corner at pixel (x, y).
void drawCell(IndexedImage& image, int x, int y, const Font8x8& font, unsigned char ch, uint8_t fg,
              uint8_t bg);

// The colours of a text attribute: foreground 0-15, background 0-7 (bit 7 blinks).
inline uint8_t attrForeground(uint8_t attr) {
  return attr & 0x0F;
}
inline uint8_t attrBackground(uint8_t attr) {
  return (attr >> 4) & 0x07;
}

}  // namespace pc
