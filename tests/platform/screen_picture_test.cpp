// The picture of terminal cells: glyph cells as characters, any other cell
// as braille dots of its pixels, at every zoom; text mode as it is.
#include "platform/front/screen_picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/machine/console.h"
#include "platform/machine/graphics.h"
#include "sim_machine.h"

namespace {

constexpr char32_t kBraille = 0x2800;

TEST(CellPicture, GlyphCellsBecomeTheirCharactersInTheirColours) {
  pc::IndexedImage image(32, 8);
  pc::drawCell(image, 0, 0, 'A', 15, 0);
  pc::drawCell(image, 8, 0, 201, 15, 0);   // double corner
  pc::drawCell(image, 16, 0, 'x', 0, 15);  // reverse video
  pc::drawCell(image, 24, 0, 30, 11, 0);   // up triangle in light cyan
  pc::TermPicture pic = pc::cellPicture(image, 1);
  ASSERT_EQ(pic.cols, 4);
  ASSERT_EQ(pic.rows, 1);
  EXPECT_EQ(pic.at(0, 0), (pc::TermCell{U'A', 15, 0}));
  EXPECT_EQ(pic.at(1, 0), (pc::TermCell{U'\u2554', 15, 0}));
  EXPECT_EQ(pic.at(2, 0), (pc::TermCell{U'x', 0, 15}));
  EXPECT_EQ(pic.at(3, 0), (pc::TermCell{U'\u25B2', 11, 0}));
  EXPECT_EQ(pc::cellPicture(pc::IndexedImage(8, 8), 1).at(0, 0), (pc::TermCell{U' ', 0, 0}));

  // With more terminal cells a screen cell, the character takes the first.
  pic = pc::cellPicture(image, 4);
  ASSERT_EQ(pic.cols, 16);
  ASSERT_EQ(pic.rows, 2);
  EXPECT_EQ(pic.at(0, 0).ch, U'A');
  for (int col = 1; col < 4; ++col) EXPECT_EQ(pic.at(col, 0), (pc::TermCell{U' ', 15, 0}));
  EXPECT_EQ(pic.at(0, 1), (pc::TermCell{U' ', 15, 0}));
}

// Zoomed, a glyph drawn out to its cell's edges would show in the first
// terminal cell of its block alone, broken up: a border line that is the
// pixels of '_' as "_ _ _", the Enter key's glyph as "\u25C4 \u2518". Such
// cells are their dots; text stays text.
TEST(CellPicture, ZoomedGlyphsThatJoinTheirNeighboursAreDrawnAsTheirDots) {
  pc::IndexedImage image(40, 8);
  const unsigned char row[] = {'_', '_', 0x11, 0xD9, 'g'};  // a border, the Enter glyph, text
  for (int i = 0; i < 5; ++i) pc::drawCell(image, 8 * i, 0, row[i], 15, 0);
  EXPECT_EQ(pc::cellPicture(image, 1).at(0, 0).ch, U'_');  // one terminal cell: as it is
  EXPECT_EQ(pc::cellPicture(image, 1).at(3, 0).ch, U'\u2518');
  struct Case {
    int zoom;
    char32_t underscore;  // the left terminal cell of a '_' (its bottom row of pixels)
  };
  for (const Case& c : {Case{2, kBraille + 0x40 + 0x80}, Case{3, U' '}, Case{4, U' '}}) {
    SCOPED_TRACE(c.zoom);
    const pc::TermPicture pic = pc::cellPicture(image, c.zoom);
    const pc::ZoomCells z = pc::zoomCells(c.zoom);
    EXPECT_EQ(pic.at(0, 0).ch, c.underscore);
    const pc::TermCell& bottom = pic.at(z.cols - 1, z.rows - 1);  // the block's last row of dots
    EXPECT_EQ(bottom.ch, kBraille + 0x40 + 0x80);
    for (int screenCell = 0; screenCell < 4; ++screenCell)
      for (int i = 0; i < z.cols; ++i) {
        const char32_t ch = pic.at(screenCell * z.cols + i, 0).ch;
        EXPECT_TRUE(ch == U' ' || (ch >= kBraille && ch < kBraille + 0x100))
            << "cell " << screenCell << ": " << static_cast<uint32_t>(ch);
      }
    // Text keeps its character in the top left, blanks after it.
    EXPECT_EQ(pic.at(4 * z.cols, 0).ch, U'g');
    EXPECT_EQ(pic.at(4 * z.cols + 1, 0).ch, U' ');
  }
  // The Enter glyph at zoom 2: the triangle's tip at the left, its stroke
  // reaching the right edge of the pair, no blank between the two.
  const pc::TermPicture pic = pc::cellPicture(image, 2);
  for (int col = 4; col < 8; ++col) EXPECT_NE(pic.at(col, 0).ch, U' ') << col;
}

TEST(CellPicture, OtherCellsAreBrailleWithADotForEachBlockOfPixelsThatHasInk) {
  // Two pixels of a curve in one cell: no glyph of the font.
  pc::IndexedImage image(8, 8);
  image.at(0, 0) = 15;
  image.at(7, 7) = 15;
  image.at(5, 3) = 11;
  struct Case {
    int zoom;
    std::vector<char32_t> cells;  // row by row
  };
  // Dots: 1 (0,0) 0x01, 2 0x02, 3 0x04, 7 (0,3) 0x40; 4 (1,0) 0x08, 5 0x10, 6 0x20, 8 (1,3) 0x80.
  const Case cases[] = {
      {1, {kBraille + (0x01 | 0x10 | 0x80)}},                          // 4 x 2 pixels a dot
      {2, {kBraille + 0x01, kBraille + (0x02 | 0x80)}},                // 2 x 2
      {3, {kBraille + 0x01, kBraille + 0x40, U' ', kBraille + 0x80}},  // 2 x 1
      {4, {kBraille + 0x01, U' ', kBraille + 0x80, U' ', U' ', U' ', U' ', kBraille + 0x80}},
  };
  for (const Case& c : cases) {
    pc::TermPicture pic = pc::cellPicture(image, c.zoom);
    ASSERT_EQ(static_cast<size_t>(pic.cols * pic.rows), c.cells.size()) << "zoom " << c.zoom;
    for (size_t i = 0; i < c.cells.size(); ++i)
      EXPECT_EQ(pic.cells[i].ch, c.cells[i]) << "zoom " << c.zoom << " cell " << i;
  }
  // The dots take the colour of their ink, on the cell's commonest colour.
  pc::TermPicture pic = pc::cellPicture(image, 4);
  EXPECT_EQ(pic.at(0, 0), (pc::TermCell{kBraille + 0x01, 15, 0}));
  EXPECT_EQ(pic.at(2, 0), (pc::TermCell{kBraille + 0x80, 11, 0}));
}

TEST(CellPicture, ACellMostlyInkIsDrawnWithDotsWhereThePixelsAreDark) {
  pc::IndexedImage image(8, 8);
  for (uint8_t& p : image.pixels) p = 15;
  image.at(0, 0) = 0;
  image.at(7, 0) = 0;
  image.at(3, 6) = 0;
  pc::TermPicture pic = pc::cellPicture(image, 1);
  EXPECT_EQ(pic.at(0, 0), (pc::TermCell{kBraille + (0x01 | 0x08 | 0x40), 0, 15}));
}

TEST(CellPicture, EachZoomGivesTheTerminalSizeOfTheTable) {
  struct Case {
    int zoom, cols, rows;
  };
  const Case allegro[] = {{1, 40, 25}, {2, 80, 25}, {3, 80, 50}, {4, 160, 50}};
  for (const Case& c : allegro) {
    pc::TermPicture pic = pc::cellPicture(pc::IndexedImage(320, 200), c.zoom);
    EXPECT_EQ(pic.cols, c.cols) << "zoom " << c.zoom;
    EXPECT_EQ(pic.rows, c.rows) << "zoom " << c.zoom;
  }
  pc::TermPicture pro = pc::cellPicture(pc::IndexedImage(192, 128), 4);
  EXPECT_EQ(pro.cols, 96);
  EXPECT_EQ(pro.rows, 32);
}

class ScreenPicture : public ::testing::Test {
 protected:
  void SetUp() override { pc::setDisplay(40, 25, 40, 25, 1); }
  void graphics() {
    pc::registerbgidriver(pc::CGA_driver);
    int driver = pc::CGA, mode = pc::CGAC1;
    pc::initgraph(&driver, &mode, "");
  }
  SimMachine m;
};

TEST_F(ScreenPicture, TextModeIsOneTerminalCellAScreenCellWithTheCursor) {
  pc::gotoxy(3, 2);
  pc::textattr(0x70);
  pc::putch(201);
  pc::textattr(7);
  pc::TermPicture pic = pc::terminalPicture(4);  // the zoom is for graphics only
  ASSERT_EQ(pic.cols, 40);
  ASSERT_EQ(pic.rows, 25);
  EXPECT_EQ(pic.at(2, 1), (pc::TermCell{U'\u2554', 0, 7}));
  EXPECT_EQ(pic.at(3, 1), (pc::TermCell{U' ', 7, 0}));
  EXPECT_EQ(pic.cursorCol, 3);
  EXPECT_EQ(pic.cursorRow, 1);
  pc::setcursortype(pc::NOCURSOR);
  EXPECT_EQ(pc::terminalPicture(1).cursorCol, -1);
}

TEST_F(ScreenPicture, GraphicsModeShowsTheFramebufferInThePaletteWithoutACursor) {
  pc::gotoxy(1, 1);
  pc::cputs("Menu");
  graphics();
  pc::gotoxy(1, 2);
  pc::cputs("Ln:");
  pc::setcolor(3);
  pc::line(0, 17, 319, 17);
  pc::TermPicture pic = pc::terminalPicture(2);
  ASSERT_EQ(pic.cols, 80);
  ASSERT_EQ(pic.rows, 25);
  EXPECT_EQ(pic.cursorCol, -1);
  EXPECT_EQ(pic.at(0, 0).ch, U' ');  // the text screen's "Menu" is gone
  // Solid: on its own black background, never the terminal's.
  EXPECT_EQ(pic.at(0, 1), (pc::TermCell{U'L', 15, 0, true}));
  EXPECT_EQ(pic.at(2, 1), (pc::TermCell{U'n', 15, 0, true}));
  EXPECT_EQ(pic.at(4, 1), (pc::TermCell{U':', 15, 0, true}));
  // Row 17 is the second pixel row of the third cell row: a rule, not a
  // glyph, in the top dots (2 x 2 pixels a dot at zoom 2).
  EXPECT_EQ(pic.at(0, 2), (pc::TermCell{kBraille + 0x01 + 0x08, 15, 0, true}));

  pc::closegraph();
  pic = pc::terminalPicture(2);
  EXPECT_EQ(pic.cols, 40);
  for (const pc::TermCell& c : pic.cells) ASSERT_EQ(c, (pc::TermCell{U' ', 7, 0}));
}

TEST_F(ScreenPicture, ADialogTakenAwayWithPutimageLeavesThePictureAsItWas) {
  graphics();
  pc::setcolor(3);
  for (int x = 0; x < 280; x += 2) pc::line(x, 100 + x % 30, x + 2, 100 + (x + 2) % 30);
  pc::gotoxy(1, 24);
  pc::cputs("G12  Mkr: N");
  const pc::TermPicture before = pc::terminalPicture(3);
  std::vector<uint8_t> saved(pc::imagesize(80, 30, 244, 90));
  pc::getimage(80, 30, 244, 90, saved.data());
  pc::rectangle(84, 36, 237, 76);
  pc::gotoxy(11, 6);
  pc::cputs("  Available Memory  ");
  EXPECT_NE(pc::terminalPicture(3).cells, before.cells);
  pc::putimage(80, 30, saved.data(), pc::COPY_PUT);
  EXPECT_EQ(pc::terminalPicture(3).cells, before.cells);
}

}  // namespace
