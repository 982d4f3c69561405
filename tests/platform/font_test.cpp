// The CGA character set built into the program.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "platform/machine/font8x8.h"

namespace {

// Copies the glyph's eight rows into an array, which compares by value and can be the key of a
// map.
std::array<uint8_t, 8> rowsOf(unsigned char ch) {
  std::array<uint8_t, 8> r;
  for (int i = 0; i < 8; ++i) r[i] = pc::cgaGlyph(ch)[i];
  return r;
}

// These codes have no pixel lit. They share one empty glyph, so the test for distinct glyphs skips
// them, and all three read back as a space.
bool blank(int ch) {
  return ch == 0 || ch == ' ' || ch == 255;
}

TEST(CgaFont, EveryCharacterHasAGlyphOfItsOwn) {
  std::map<std::array<uint8_t, 8>, int> seen;
  for (int ch = 0; ch < 256; ++ch) {
    auto rows = rowsOf(static_cast<unsigned char>(ch));
    bool empty = rows == std::array<uint8_t, 8>{};
    EXPECT_EQ(empty, blank(ch)) << "character " << ch;
    if (blank(ch)) continue;
    // When the glyph is already in the map, emplace keeps the old entry, so the message names the
    // first character that has it.
    auto [it, fresh] = seen.emplace(rows, ch);
    EXPECT_TRUE(fresh) << "characters " << it->second << " and " << ch << " share a glyph";
  }
}

// A byte is a row, the top one first, with its high bit at the left: the 0x30 that starts 'A'
// lights the third and fourth pixels.
TEST(CgaFont, KnownGlyphsAreThoseOfTheRom) {
  struct Case {
    unsigned char ch;
    std::array<uint8_t, 8> rows;
  };
  const Case cases[] = {
      {201, {0x00, 0x00, 0x3F, 0x30, 0x37, 0x36, 0x36, 0x36}},  // double corner
      {218, {0x00, 0x00, 0x00, 0x00, 0x1F, 0x18, 0x18, 0x18}},  // single corner
      {205, {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00}},  // double line
      {196, {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}},  // single line
      {30, {0x00, 0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x00, 0x00}},   // up triangle
      {24, {0x18, 0x3C, 0x7E, 0x18, 0x18, 0x18, 0x18, 0x00}},   // up arrow
      {'A', {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00}},
      {219, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // full block
  };
  for (const Case& c : cases) EXPECT_EQ(rowsOf(c.ch), c.rows) << "character " << int(c.ch);
}

TEST(CgaFont, AGlyphReadsBackAsItsCharacter) {
  for (int ch = 0; ch < 256; ++ch) {
    auto back = pc::characterOfGlyph(pc::glyphBits(pc::cgaGlyph(static_cast<unsigned char>(ch))));
    ASSERT_TRUE(back) << "character " << ch;
    EXPECT_EQ(*back, blank(ch) ? ' ' : ch);
  }
  // Only the first and last bits are set, which is no character's glyph: the answer is empty, not
  // the nearest match.
  EXPECT_FALSE(pc::characterOfGlyph(0x8000000000000001ull));
}

TEST(CgaFont, ACellInTwoColoursIsItsGlyphWhicheverColourTheBackgroundIs) {
  pc::IndexedImage image(24, 8);
  pc::drawCell(image, 0, 0, 'A', 3, 0);
  pc::drawCell(image, 8, 0, 'A', 0, 3);    // reverse video
  pc::drawCell(image, 16, 0, 220, 15, 0);  // lower half block, or upper half reversed
  auto a = pc::glyphInCell(image, 0, 0), rev = pc::glyphInCell(image, 8, 0),
       half = pc::glyphInCell(image, 16, 0);
  ASSERT_TRUE(a && rev && half);
  EXPECT_EQ(a->ch, 'A');
  EXPECT_EQ(a->fg, 3);
  EXPECT_EQ(a->bg, 0);
  EXPECT_EQ(rev->ch, 'A');
  EXPECT_EQ(rev->fg, 0);
  EXPECT_EQ(rev->bg, 3);
  EXPECT_EQ(half->ch, 220);  // colour 0 is the background where both fit
  // This is the top left pixel of the third cell, in the half that 220 leaves as background, so
  // the cell now holds colours 0, 2 and 15.
  image.at(16, 0) = 2;       // a third colour: a picture, not text
  EXPECT_FALSE(pc::glyphInCell(image, 16, 0));
}

}  // namespace
