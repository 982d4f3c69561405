// The graphics library: modes, Bresenham lines, rectangles, saved areas,
// text, console output into the framebuffer, clipping at the edges.
#include "platform/machine/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "platform/front/screen_picture.h"
#include "platform/machine/console.h"
#include "platform/machine/font8x8.h"
#include "sim_machine.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

Pixels litPixels() {
  Pixels p;
  for (int y = 0; y < pc::framebufferHeight(); ++y)
    for (int x = 0; x < pc::framebufferWidth(); ++x)
      if (pc::getpixel(x, y) != 0) p.emplace(x, y);
  return p;
}

// The pixels of a line by their definition: along the major axis every
// coordinate once, across it the nearest pixel to the exact line, at an exact
// half the one towards the end with the smaller major coordinate.
Pixels nearestPixels(int x1, int y1, int x2, int y2) {
  bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
  if (steep) {
    std::swap(x1, y1);
    std::swap(x2, y2);
  }
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1, dy = std::abs(y2 - y1), step = y2 < y1 ? -1 : 1;
  Pixels p;
  for (int t = 0; t <= dx; ++t) {
    int across = dx == 0 ? 0 : (2 * t * dy + dx - 1) / (2 * dx);  // rounded, half down
    int a = x1 + t, b = y1 + step * across;
    if (steep)
      p.emplace(b, a);
    else
      p.emplace(a, b);
  }
  return p;
}

struct FramebufferCopy {
  int width = 0;
  std::vector<unsigned> pixels;
  unsigned at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool operator==(const FramebufferCopy&) const = default;
};

FramebufferCopy copy() {
  FramebufferCopy c{pc::framebufferWidth(), {}};
  for (int y = 0; y < pc::framebufferHeight(); ++y)
    for (int x = 0; x < c.width; ++x) c.pixels.push_back(pc::getpixel(x, y));
  return c;
}

class Graphics : public ::testing::Test {
 protected:
  void SetUp() override { open(40, 25, 40, 25, 1, pc::CGAC1); }
  void open(int cols, int rows, int viewCols, int viewRows, int textMode, int mode) {
    pc::setDisplay(cols, rows, viewCols, viewRows, textMode);
    ASSERT_EQ(pc::registerbgidriver(pc::CGA_driver), pc::CGA);
    int driver = pc::CGA;
    pc::initgraph(&driver, &mode, "");
    ASSERT_EQ(pc::graphresult(), pc::grOk);
  }
  SimMachine m;
};

TEST(GraphicsModes, InitgraphNeedsTheLinkedInDriverAndClosegraphGoesBackToABlankTextScreen) {
  SimMachine m;
  pc::setDisplay(40, 25, 40, 25, 1);
  pc::gotoxy(5, 5);
  pc::cputs("Menu");
  int driver = pc::CGA, mode = pc::CGAC1;
  pc::initgraph(&driver, &mode, "");
  EXPECT_EQ(driver, pc::grFileNotFound);
  EXPECT_EQ(pc::graphresult(), pc::grFileNotFound);
  EXPECT_FALSE(pc::graphicsActive());
  EXPECT_EQ(screenText(4, 4, 4), "Menu");

  pc::registerbgidriver(pc::CGA_driver);
  driver = pc::CGA;
  pc::initgraph(&driver, &mode, "bgi");  // the directory plays no part
  ASSERT_TRUE(pc::graphicsActive());
  EXPECT_EQ(pc::getmaxx(), 319);
  EXPECT_EQ(pc::getmaxy(), 199);
  EXPECT_EQ(pc::getmaxcolor(), 3);
  EXPECT_EQ(pc::getbkcolor(), 0);
  EXPECT_TRUE(litPixels().empty());
  EXPECT_EQ(pc::wherex(), 1);
  EXPECT_EQ(pc::wherey(), 1);

  pc::gotoxy(5, 5);
  pc::cputs("Plot");
  pc::closegraph();
  EXPECT_FALSE(pc::graphicsActive());
  EXPECT_EQ(pc::console().cols, 40);
  EXPECT_EQ(m.row(5), std::string(40, ' '));  // neither the menu nor the plot's text
  EXPECT_EQ(pc::wherex(), 1);
  EXPECT_EQ(pc::wherey(), 1);
}

TEST_F(Graphics, LinesInEveryOctantAreTheNearestPixelsWhicheverWayRoundTheyAreDrawn) {
  // A small line read off by hand, then every octant against the definition.
  pc::setcolor(3);
  pc::line(0, 0, 4, 2);
  EXPECT_EQ(litPixels(), (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));

  const int cx = 100, cy = 100;
  const std::pair<int, int> ends[] = {{7, 3},  {3, 7},  {-3, 7}, {-7, 3},  {-7, -3}, {-3, -7},
                                      {3, -7}, {7, -3}, {9, 0},  {0, 9},   {-9, 0},  {0, -9},
                                      {5, 5},  {-5, 5}, {13, 2}, {2, -13}, {0, 0}};
  for (auto [dx, dy] : ends) {
    pc::cleardevice();
    pc::line(cx, cy, cx + dx, cy + dy);
    Pixels forward = litPixels();
    EXPECT_EQ(forward, nearestPixels(cx, cy, cx + dx, cy + dy)) << "to " << dx << "," << dy;
    EXPECT_EQ(forward.size(), static_cast<size_t>(std::max(std::abs(dx), std::abs(dy)) + 1));
    pc::cleardevice();
    pc::line(cx + dx, cy + dy, cx, cy);
    EXPECT_EQ(litPixels(), forward) << "from " << dx << "," << dy;
  }
}

TEST_F(Graphics, ColoursAreThoseOfTheModeAndEverySetPixelTakesTheCurrentOne) {
  pc::setcolor(2);
  EXPECT_EQ(pc::getcolor(), 2);
  pc::line(0, 0, 3, 0);
  pc::putpixel(10, 10, 1);
  pc::putpixel(11, 10, 7);  // four colours: 7 is colour 3
  EXPECT_EQ(pc::getpixel(3, 0), 2u);
  EXPECT_EQ(pc::getpixel(10, 10), 1u);
  EXPECT_EQ(pc::getpixel(11, 10), 3u);
  EXPECT_EQ(pc::paletteIndex(3), 15);  // the Allegro's palette: white
  EXPECT_EQ(pc::paletteIndex(1), 11);  // light cyan
  pc::setcolor(0);
  pc::line(0, 0, 3, 0);  // drawing in the background colour takes a line away
  EXPECT_EQ(pc::getpixel(3, 0), 0u);
}

TEST_F(Graphics, RectangleIsItsBorderCornersIncluded) {
  pc::setcolor(3);
  pc::rectangle(10, 20, 14, 23);
  Pixels expected;
  for (int x = 10; x <= 14; ++x) expected.insert({{x, 20}, {x, 23}});
  for (int y = 20; y <= 23; ++y) expected.insert({{10, y}, {14, y}});
  EXPECT_EQ(litPixels(), expected);
}

TEST_F(Graphics, EverythingIsClippedAtTheEdgesOfTheScreen) {
  pc::setcolor(3);
  pc::line(-50, 5, 400, 5);  // across the whole screen
  pc::putpixel(-1, 10, 3);
  pc::putpixel(320, 10, 3);
  pc::putpixel(0, 200, 3);
  pc::rectangle(310, 190, 330, 210);
  Pixels lit = litPixels();
  int onRow5 = 0;
  for (auto [x, y] : lit) onRow5 += y == 5;
  EXPECT_EQ(onRow5, 320);
  EXPECT_EQ(lit.count({0, 6}) + lit.count({319, 4}) + lit.count({0, 11}) + lit.count({319, 9}),
            0u);  // nothing wraps round to a neighbouring row
  EXPECT_TRUE(lit.count({310, 199}) && lit.count({319, 190}));
  EXPECT_EQ(lit.size(), 320u + 19);  // row 5, the rectangle's two visible sides
  EXPECT_EQ(pc::getpixel(-1, 5), 0u);

  pc::cleardevice();
  pc::moveto(316, 0);
  pc::outtext("A");  // only the glyph's left half is on the screen
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(pc::getpixel(316 + x, y) != 0, (pc::cgaGlyph('A')[y] & (0x80 >> x)) != 0);
}

TEST_F(Graphics, AnAreaSavedWithGetimageIsPutBackPixelForPixel) {
  // The Allegro's dialog area, 4 colours: 165 x 61 pixels, 42 bytes a row.
  EXPECT_EQ(pc::imagesize(80, 30, 244, 90), 4u + 61 * 42);
  EXPECT_EQ(pc::imagesize(244, 90, 80, 30), 4u + 61 * 42);
  EXPECT_EQ(pc::imagesize(0, 0, 2000, 199), 0xFFFFu);  // 64 KiB or more
  for (int i = 0; i < 60; ++i) pc::putpixel(80 + i * 3 % 165, 30 + i, i % 4);
  pc::setcolor(3);
  pc::line(80, 30, 244, 90);
  const FramebufferCopy before = copy();

  std::vector<uint8_t> saved(pc::imagesize(80, 30, 244, 90));  // exactly: the sanitizer checks
  pc::getimage(80, 30, 244, 90, saved.data());
  pc::rectangle(84, 36, 237, 76);  // a dialog over the plot
  pc::gotoxy(11, 6);
  pc::cputs("      New Scale     ");
  pc::putimage(80, 30, saved.data(), pc::COPY_PUT);
  EXPECT_EQ(copy(), before);

  // Put elsewhere it lands there, clipped at the edge; XOR twice undoes itself.
  pc::cleardevice();
  pc::putimage(250, 150, saved.data(), pc::COPY_PUT);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 70; ++x)
      ASSERT_EQ(pc::getpixel(250 + x, 150 + y), before.at(80 + x, 30 + y)) << x << "," << y;
  pc::putimage(250, 150, saved.data(), pc::XOR_PUT);
  EXPECT_TRUE(litPixels().empty());
  // Clipped at the left edge too, from part way into a packed byte.
  pc::putimage(-7, 0, saved.data(), pc::COPY_PUT);
  for (int y = 0; y < 61; ++y)
    for (int x = 0; x < 158; ++x)
      ASSERT_EQ(pc::getpixel(x, y), before.at(87 + x, 30 + y)) << x << "," << y;
  std::vector<uint8_t> edge(pc::imagesize(-5, 0, 60, 20));  // off the screen: pixels 0
  pc::getimage(-5, 0, 60, 20, edge.data());
  pc::putimage(100, 100, edge.data(), pc::COPY_PUT);
  for (int y = 0; y <= 20; ++y)
    for (int i = 0; i <= 65; ++i)
      ASSERT_EQ(pc::getpixel(100 + i, 100 + y), i < 5 ? 0u : before.at(82 + i, 30 + y)) << i;
}

TEST_F(Graphics, TheBandScrollsTwoPixelsLeftThroughASavedImage) {
  // As the plot scrolls: x 2 .. 287 of the band copied to x 0.
  pc::putpixel(2, 18, 3);
  pc::putpixel(287, 174, 2);
  pc::putpixel(288, 100, 1);  // right of the band: stays
  std::vector<uint8_t> band(pc::imagesize(2, 18, 287, 174));
  pc::getimage(2, 18, 287, 174, band.data());
  pc::putimage(0, 18, band.data(), pc::COPY_PUT);
  EXPECT_EQ(pc::getpixel(0, 18), 3u);
  EXPECT_EQ(pc::getpixel(285, 174), 2u);
  EXPECT_EQ(pc::getpixel(287, 174), 2u);  // the freed columns are the caller's to clear
  EXPECT_EQ(pc::getpixel(288, 100), 1u);
}

TEST_F(Graphics, OuttextDrawsTheGlyphsInTheCurrentColourAndMovesOn) {
  pc::settextstyle(pc::DEFAULT_FONT, pc::HORIZ_DIR, 1);
  pc::setcolor(3);
  pc::putpixel(289, 19, 2);  // between the strokes of " 1": left as it is
  pc::moveto(288, 19);
  pc::outtext(" 100");
  EXPECT_EQ(pc::getx(), 288 + 32);
  EXPECT_EQ(pc::gety(), 19);
  EXPECT_EQ(pc::getpixel(289, 19), 2u);
  for (int i = 1; i < 4; ++i)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(pc::getpixel(288 + 8 * i + x, 19 + y) == 3,
                  (pc::cgaGlyph(" 100"[i])[y] & (0x80 >> x)) != 0);
  EXPECT_EQ(pc::textwidth("K"), 8);
  EXPECT_EQ(pc::textheight("K"), 8);

  pc::settextstyle(5, pc::HORIZ_DIR, 1);  // no other font is linked in
  EXPECT_EQ(pc::graphresult(), pc::grInvalidFontNum);
  pc::settextstyle(pc::DEFAULT_FONT, pc::HORIZ_DIR, 2);
  EXPECT_EQ(pc::textwidth("K"), 16);
}

TEST_F(Graphics, ConsoleTextLandsOnTheCharacterCellsOfTheFramebuffer) {
  pc::textattr(7);
  pc::gotoxy(1, 1);
  pc::cprintf("%s", "File:");
  pc::gotoxy(13, 2);
  pc::cprintf("%s%9.2f", "St:", 12.5);
  EXPECT_EQ(m.row(1).substr(0, 5), "File:");
  EXPECT_EQ(m.row(2).substr(12, 12), "St:    12.50");
  // Cell (column 13, row 2) covers x 96 .. 103, y 8 .. 15, in colour 3.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(m.pixel(96 + x, 8 + y), (pc::cgaGlyph('S')[y] & (0x80 >> x)) ? 3 : 0);
  EXPECT_EQ(pc::wherex(), 25);

  // Reverse video stays readable; clreol blanks to the end of the row.
  pc::textattr(0x70);
  pc::gotoxy(1, 25);
  pc::cputs("GO");
  EXPECT_EQ(m.attrAt(25, 1), 0x70);
  EXPECT_EQ(m.pixel(0, 192), 3);
  pc::textattr(7);
  pc::gotoxy(13, 2);
  pc::clreol();
  EXPECT_EQ(m.row(2), std::string(40, ' '));

  // A line through a cell makes it a picture, no longer text.
  pc::setcolor(3);
  pc::line(0, 3, 39, 3);
  EXPECT_EQ(m.row(1).substr(0, 6), std::string("\0\0\0\0\0 ", 6));
}

TEST_F(Graphics, ALineFeedOnTheLastRowScrollsTheFramebufferUpOneCellRow) {
  pc::gotoxy(1, 24);
  pc::cputs("up");
  pc::putpixel(0, 0, 3);  // in row 1: scrolled off
  pc::gotoxy(1, 25);
  pc::cputs("last\r\n");
  EXPECT_EQ(m.row(23).substr(0, 2), "up");
  EXPECT_EQ(m.row(24).substr(0, 4), "last");
  EXPECT_EQ(m.row(25), std::string(40, ' '));
  EXPECT_EQ(pc::getpixel(0, 0), 0u);
}

TEST_F(Graphics, TheSavedTextOfACellRectangleIsPutBackAsText) {
  pc::gotoxy(3, 4);
  pc::cputs("ab");
  uint8_t cells[4];
  ASSERT_EQ(pc::gettext(3, 4, 4, 4, cells), 1);
  EXPECT_EQ(cells[0], 'a');
  EXPECT_EQ(cells[1], 7);
  pc::puttext(10, 10, 11, 10, cells);
  EXPECT_EQ(m.row(10).substr(9, 2), "ab");
}

TEST_F(Graphics, ThePro4000HasTwoColoursIn640By200OfWhichItShows192By128) {
  pc::closegraph();
  open(80, 25, 24, 16, 3, pc::CGAHI);
  EXPECT_EQ(pc::getmaxx(), 639);
  EXPECT_EQ(pc::getmaxcolor(), 1);
  pc::setcolor(3);
  EXPECT_EQ(pc::getcolor(), 1);
  std::vector<uint8_t> saved(pc::imagesize(16, 30, 180, 90));
  EXPECT_EQ(saved.size(), 4u + 61 * 21);  // one bit a pixel
  pc::gotoxy(1, 16);
  pc::cputs("GO F1L");
  EXPECT_EQ(m.pixel(8 * 3 + 2, 15 * 8 + 1), 1);  // attribute 7 is colour 1
  EXPECT_EQ(m.row(16), "GO F1L" + std::string(18, ' '));
  pc::IndexedImage shown = pc::screenImage();
  EXPECT_EQ(shown.width, 192);
  EXPECT_EQ(shown.height, 128);
}

}  // namespace
