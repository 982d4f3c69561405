/*
 * Turns character codes into pixels and pixels back into character codes through one glyph table.
 * glyphInCell reduces a cell to a one-bit pattern against a supposed background, packs it with
 * glyphBits and looks it up with characterOfGlyph; drawCell goes the other way and clips each
 * pixel. The lookup map is built at its first use and only read after that.
 */
#include "platform/machine/font8x8.h"

#include <unordered_map>

namespace pc {

const uint32_t kCgaPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                  0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                  0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

uint64_t glyphBits(const uint8_t rows[8]) {
  uint64_t bits = 0;
  for (int r = 0; r < 8; ++r) bits = bits << 8 | rows[r];
  return bits;
}

std::optional<unsigned char> characterOfGlyph(uint64_t bits) {
  static const std::unordered_map<uint64_t, unsigned char> index = [] {
    std::unordered_map<uint64_t, unsigned char> m;
    // Counts down so that where two codes share a glyph the lower one is stored last and wins.
    for (int ch = 255; ch >= 0; --ch) m[glyphBits(kCgaGlyphs[ch])] = static_cast<unsigned char>(ch);
    m[0] = ' ';  // of the three blanks, the one a reader expects
    return m;
  }();
  auto it = index.find(bits);
  if (it == index.end()) return std::nullopt;
  return it->second;
}

std::optional<CellGlyph> glyphInCell(const IndexedImage& image, int x, int y) {
  uint8_t first = image.at(x, y), second = first;
  bool two = false;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      uint8_t v = image.at(x + c, y + r);
      if (v == first || (two && v == second)) continue;
      if (two) return std::nullopt;  // three colours
      second = v;
      two = true;
    }
  if (!two) return CellGlyph{' ', first, first};
  uint8_t low = first < second ? first : second, high = first < second ? second : first;
  // Either colour may be the background, so both readings are tried, the lower first. A cell of
  // colours 1 and 3 is read as 3 on 1, and only if that pattern is no glyph as 1 on 3.
  for (uint8_t bg : {low, high}) {
    uint8_t rows[8] = {};
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if (image.at(x + c, y + r) != bg) rows[r] |= static_cast<uint8_t>(0x80 >> c);
    if (auto ch = characterOfGlyph(glyphBits(rows)))
      return CellGlyph{*ch, bg == low ? high : low, bg};
  }
  return std::nullopt;
}

void drawCell(IndexedImage& image, int x, int y, unsigned char ch, uint8_t fg, uint8_t bg) {
  const uint8_t* g = cgaGlyph(ch);
  for (int r = 0; r < 8; ++r) {
    int py = y + r;
    if (py < 0 || py >= image.height) continue;
    for (int c = 0; c < 8; ++c) {
      int px = x + c;
      if (px < 0 || px >= image.width) continue;
      image.at(px, py) = (g[r] & (0x80 >> c)) ? fg : bg;
    }
  }
}

}  // namespace pc
