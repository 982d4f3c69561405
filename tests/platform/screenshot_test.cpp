// Screenshots: the visible screen, 8x8 pixels a cell, in the CGA colours.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/front/frontend.h"
#include "platform/front/screen_picture.h"
#include "platform/machine/console.h"
#include "platform/machine/font8x8.h"
#include "platform/machine/graphics.h"
#include "png_picture.h"
#include "sim_machine.h"

namespace {

// The colours of one 8x8 cell, as 0xRRGGBB.
std::vector<uint32_t> cellColours(const pc::IndexedImage& pic, int row, int col) {
  // Pushed row by row from the top left, so pixel (x, y) of the cell is element y * 8 + x; the
  // tests below index it that way.
  std::vector<uint32_t> v;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) v.push_back(pc::kCgaPalette[pic.at(col * 8 + x, row * 8 + y)]);
  return v;
}

// True for an empty vector as well, but cellColours always hands it 64 entries.
bool all(const std::vector<uint32_t>& v, uint32_t c) {
  for (uint32_t x : v)
    if (x != c) return false;
  return true;
}

class Screenshot : public ::testing::Test {
 protected:
  // Goes through the real file: the PNG is written, then read back and decoded. A failed read
  // records a failure and gives a 0 by 0 image, so a test that asserts the size stops before it
  // looks up a pixel.
  pc::IndexedImage shoot() {
    std::string path = m.path("shot.png"), error;
    EXPECT_TRUE(pc::writeScreenshot(path, &error)) << error;
    auto pic = readPng(path);
    EXPECT_TRUE(pic) << "cannot read " << path;
    return pic ? *pic : pc::IndexedImage(0, 0);
  }
  SimMachine m;
};

constexpr uint32_t kBlack = 0x000000, kGrey = 0xAAAAAA, kYellow = 0xFFFF55, kBlue = 0x0000AA,
                   kWhite = 0xFFFFFF;

TEST_F(Screenshot, DrawsTheVisibleCellsInTheirColours) {
  pc::setDisplay(40, 25, 40, 25, 1);
  pc::clrscr();
  pc::gotoxy(1, 1);
  // Background 7, foreground 0: the blank becomes a solid grey cell, and the "A" after it is black
  // on grey.
  pc::textattr(0x70);
  pc::cputs(" A");
  pc::textattr(7);
  pc::putch(219);  // full block
  pc::putch(196);  // horizontal line
  pc::putch('A');
  // Foreground 14 (yellow) on background 1 (blue): the full block shows only the first, the blank
  // only the second.
  pc::textattr(0x1E);
  pc::putch(219);
  pc::putch(' ');
  // gotoxy counts from 1, column first, so this is cell row 24, column 39 in the checks below. The
  // checks of row 0 also need the write there not to scroll the screen.
  pc::gotoxy(40, 25);
  pc::textattr(7);
  pc::putch(219);  // the last cell is there too

  pc::IndexedImage pic = shoot();
  ASSERT_EQ(pic.width, 320);
  ASSERT_EQ(pic.height, 200);
  EXPECT_TRUE(all(cellColours(pic, 0, 0), kGrey));    // reverse blank
  EXPECT_TRUE(all(cellColours(pic, 0, 2), kGrey));    // block in light grey on black
  EXPECT_TRUE(all(cellColours(pic, 0, 6), kBlue));    // blank on blue
  EXPECT_TRUE(all(cellColours(pic, 0, 5), kYellow));  // block in yellow
  EXPECT_TRUE(all(cellColours(pic, 1, 0), kBlack));   // plain blank
  EXPECT_TRUE(all(cellColours(pic, 24, 39), kGrey));

  // The line lies across the middle of its cell, its top and bottom rows dark.
  auto line = cellColours(pic, 0, 3);
  int litRows = 0;
  for (int y = 0; y < 8; ++y) {
    int lit = 0;
    // Each comparison adds 0 or 1, so a row of an unbroken line counts 8 and a dark row 0;
    // anything between is a gap.
    for (int x = 0; x < 8; ++x) lit += line[y * 8 + x] == kGrey;
    EXPECT_TRUE(lit == 0 || lit == 8) << "row " << y;
    litRows += lit == 8;
  }
  EXPECT_GE(litRows, 1);
  EXPECT_EQ(line[0], kBlack);
  EXPECT_EQ(line[63], kBlack);

  // "A" in reverse video is the same glyph as "A" in normal video, inverted.
  auto rev = cellColours(pic, 0, 1), normal = cellColours(pic, 0, 4);
  int ink = 0;
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(rev[i] == kBlack, normal[i] == kGrey) << "pixel " << i;
    ink += normal[i] == kGrey;
  }
  // Two blank cells would pass the pixel loop too, one all grey and the other all black; the
  // bounds demand a real glyph.
  EXPECT_GT(ink, 8);
  EXPECT_LT(ink, 40);
}

TEST_F(Screenshot, ShowsOnlyTheVisiblePartOfTheScreen) {
  // The program's screen is 80 by 25, but only 24 by 16 cells are visible: 24 * 8 = 192 by 16 * 8
  // = 128 pixels.
  pc::setDisplay(80, 25, 24, 16, 3);
  pc::clrscr();
  pc::gotoxy(24, 16);
  pc::putch(219);
  pc::putch(219);  // column 25: off the field computer's display
  pc::IndexedImage pic = shoot();
  EXPECT_EQ(pic.width, 192);
  EXPECT_EQ(pic.height, 128);
  EXPECT_TRUE(all(cellColours(pic, 15, 23), kGrey));
}

TEST_F(Screenshot, FailsClearlyWhenTheFileCannotBeWritten) {
  std::string error;
  EXPECT_FALSE(pc::writeScreenshot(m.path("no/such/dir/shot.png"), &error));
  EXPECT_NE(error.find("no/such/dir/shot.png"), std::string::npos) << error;
}

}  // namespace

namespace {

TEST_F(Screenshot, DrawsTextWithTheCgaGlyphsSoDoubleFramesStayDouble) {
  pc::setDisplay(40, 25, 40, 25, 1);
  pc::clrscr();
  pc::gotoxy(1, 1);
  pc::putch(201);  // double corner
  pc::putch(218);  // single corner
  pc::IndexedImage pic = shoot();
  for (int col = 0; col < 2; ++col) {
    // One byte a pixel row, the leftmost pixel in the top bit: x = 0 tests 0x80, x = 7 tests 0x01.
    // Lit pixels must hold colour 7.
    const uint8_t* glyph = pc::cgaGlyph(col == 0 ? 201 : 218);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(pic.at(col * 8 + x, y), (glyph[y] & (0x80 >> x)) ? 7 : 0)
            << "cell " << col << " pixel " << x << "," << y;
  }
}

TEST_F(Screenshot, InGraphicsModeIsTheFramebufferPixelForPixelInItsColours) {
  pc::setDisplay(40, 25, 40, 25, 1);
  int driver = pc::CGA, mode = pc::CGAC1;
  pc::registerbgidriver(pc::CGA_driver);
  pc::initgraph(&driver, &mode, "");
  // In this mode the drawing colours 1 to 3 are palette entries, not CGA colours: 3 comes out as
  // colour 15, white.
  pc::putpixel(0, 0, 1);
  pc::putpixel(319, 0, 2);
  pc::putpixel(319, 199, 3);
  pc::setcolor(3);
  pc::line(10, 20, 200, 150);
  pc::gotoxy(2, 3);
  pc::cputs("Ln:");

  pc::IndexedImage pic = shoot();
  ASSERT_EQ(pic.width, 320);
  ASSERT_EQ(pic.height, 200);
  EXPECT_EQ(pictureDifference(pic, pc::screenImage()), "");
  EXPECT_EQ(pc::kCgaPalette[pic.at(0, 0)], 0x55FFFFu);    // light cyan
  EXPECT_EQ(pc::kCgaPalette[pic.at(319, 0)], 0xFF55FFu);  // light magenta
  EXPECT_EQ(pc::kCgaPalette[pic.at(319, 199)], kWhite);
  EXPECT_EQ(pc::kCgaPalette[pic.at(200, 150)], kWhite);
  EXPECT_EQ(pc::kCgaPalette[pic.at(1, 1)], kBlack);
  ASSERT_TRUE(m.writePng(m.path("reference.png")));
  EXPECT_EQ(m.differenceFromPng(m.path("reference.png")), "");
  // One changed pixel, black until now, shows that the comparison can fail and that it names the
  // place and both colours.
  pc::putpixel(1, 1, 3);
  EXPECT_EQ(m.differenceFromPng(m.path("reference.png")),
            "1 pixels differ, the first at (1, 1): colour 15, not 0");
}

TEST_F(Screenshot, OfThePro4000IsTheVisiblePartOfItsFramebuffer) {
  pc::setDisplay(80, 25, 24, 16, 3);
  int driver = pc::CGA, mode = pc::CGAHI;
  pc::registerbgidriver(pc::CGA_driver);
  pc::initgraph(&driver, &mode, "");
  pc::putpixel(191, 127, 1);
  // Still inside the framebuffer but one column past the visible 192, so the count of lit pixels
  // below must stay at 1.
  pc::putpixel(192, 127, 1);  // off the field computer's display
  pc::IndexedImage pic = shoot();
  ASSERT_EQ(pic.width, 192);
  ASSERT_EQ(pic.height, 128);
  EXPECT_EQ(pc::kCgaPalette[pic.at(191, 127)], kWhite);
  int lit = 0;
  for (uint8_t p : pic.pixels) lit += p != 0;
  EXPECT_EQ(lit, 1);
}

}  // namespace
