// Boxes, clearing and scrolling on the text screen. Coordinates of the Crt
// calls are zero-based; SimMachine's charAt/attrAt are 1-based.
#include "screen/crt.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/machine/console.h"
#include "sim_machine.h"

namespace {

// Puts known characters on the simulated 80 by 25 screen, makes one or more Crt calls and reads
// characters and attributes back. The calls name no machine, so each test builds its SimMachine
// before drawing. fillScreen gives a background on which an overwritten cell shows, and ch bridges
// the two coordinate bases. It returns unsigned char because box codes such as 0xC9 would be
// negative in a signed char and never equal the literals.
unsigned char ch(const SimMachine& m, int row0, int col0) {
  return static_cast<unsigned char>(m.charAt(row0 + 1, col0 + 1));
}

void fillScreen(char c) {
  std::string line(80, c);
  for (int r = 1; r <= 25; ++r) {
    // Every row is addressed anew, so the fill doesn't depend on where the cursor goes after
    // column 80.
    pc::gotoxy(1, r);
    pc::cputs(line.c_str());
  }
}

TEST(CrtBox, DrawBoxFramesTextAndKeepsTheInterior) {
  SimMachine m;
  fillScreen('x');
  // The order is top, left, bottom, right, all inclusive: the corners land on rows 1 and 5,
  // columns 2 and 12.
  DrawBox(1, 2, 5, 12);
  EXPECT_EQ(ch(m, 1, 2), 0xC9);
  EXPECT_EQ(ch(m, 1, 12), 0xBB);
  EXPECT_EQ(ch(m, 5, 2), 0xC8);
  EXPECT_EQ(ch(m, 5, 12), 0xBC);
  for (int c = 3; c < 12; ++c) {
    EXPECT_EQ(ch(m, 1, c), 0xCD);
    EXPECT_EQ(ch(m, 5, c), 0xCD);
  }
  for (int r = 2; r < 5; ++r) {
    EXPECT_EQ(ch(m, r, 2), 0xBA);
    EXPECT_EQ(ch(m, r, 12), 0xBA);
    for (int c = 3; c < 12; ++c) EXPECT_EQ(ch(m, r, c), 'x') << r << "," << c;
  }
  // Outside the box nothing changed.
  EXPECT_EQ(ch(m, 0, 2), 'x');
  EXPECT_EQ(ch(m, 3, 1), 'x');
  EXPECT_EQ(ch(m, 3, 13), 'x');
  EXPECT_EQ(ch(m, 6, 12), 'x');
  EXPECT_EQ(m.attrAt(2, 3), 7);
}

TEST(CrtBox, CharacterSetsByTypeAndOutOfRangeTypesDrawDoubleLine) {
  struct Case {
    int type;
    unsigned char ul, ur, bl, br, hz, vt;
  };
  const Case cases[] = {
      {0, 0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA}, {1, 0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
      {2, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB}, {3, 0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},
      {4, 0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA}, {-1, 0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
      {5, 0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
  };
  for (const Case& c : cases) {
    SimMachine m;
    CrtBox(c.type, 0x70, 2, 4, 6, 9);
    SCOPED_TRACE("type " + std::to_string(c.type));
    EXPECT_EQ(ch(m, 2, 4), c.ul);
    EXPECT_EQ(ch(m, 2, 9), c.ur);
    EXPECT_EQ(ch(m, 6, 4), c.bl);
    EXPECT_EQ(ch(m, 6, 9), c.br);
    EXPECT_EQ(ch(m, 2, 5), c.hz);
    EXPECT_EQ(ch(m, 6, 8), c.hz);
    EXPECT_EQ(ch(m, 3, 4), c.vt);
    EXPECT_EQ(ch(m, 5, 9), c.vt);
    // In 1-based terms this is the top left corner (2,4); the next check is the bottom right one
    // (6,9).
    EXPECT_EQ(m.attrAt(3, 5), 0x70);
    EXPECT_EQ(m.attrAt(7, 10), 0x70);
    EXPECT_EQ(ch(m, 4, 6), ' ');  // interior untouched
  }
}

TEST(CrtBox, OneRowBoxLeavesTheBottomCornersVisible) {
  SimMachine m;
  // Top and bottom are both row 3, so both pairs of corners claim the same two cells and the
  // bottom pair must be what stays.
  CrtBox(0, 7, 3, 2, 3, 6);
  EXPECT_EQ(ch(m, 3, 2), 0xC8);
  EXPECT_EQ(ch(m, 3, 6), 0xBC);
  for (int c = 3; c < 6; ++c) EXPECT_EQ(ch(m, 3, c), 0xCD);
  EXPECT_EQ(ch(m, 2, 2), ' ');
  EXPECT_EQ(ch(m, 4, 2), ' ');
}

TEST(CrtEeop, FromMidLineKeepsTheLeftPartAndClearsTheRest) {
  SimMachine m;
  fillScreen('x');
  pc::gotoxy(10, 5);
  CrtEeop();
  EXPECT_EQ(pc::wherex(), 10);
  EXPECT_EQ(pc::wherey(), 5);
  EXPECT_EQ(m.row(4), std::string(80, 'x'));
  // The cursor's own cell is cleared too: columns 1 to 9 stay, 10 to 80 go blank.
  EXPECT_EQ(m.row(5), std::string(9, 'x') + std::string(71, ' '));
  for (int r = 6; r <= 25; ++r) EXPECT_EQ(m.row(r), std::string(80, ' ')) << "row " << r;
}

TEST(CrtScroll, UpAndDownInsideTheWindowOnly) {
  // Letters fill column 0 and digits column 1, so a scroll that spills into the neighbouring
  // column shows up.
  auto setUp = [] {
    const char* lines[] = {"A1", "B2", "C3", "D4", "E5"};
    for (int r = 0; r < 5; ++r) {
      pc::gotoxy(1, r + 1);
      pc::cputs(lines[r]);
    }
  };
  auto column = [](const SimMachine& m, int col0) {
    std::string s;
    for (int r = 0; r < 5; ++r) s += ch(m, r, col0);
    return s;
  };
  {
    SimMachine m;
    setUp();
    // B, C, D become C, D, blank, while A and E lie outside the window. The last argument colours
    // the row that was opened.
    CrtScroll(1, 1, 0, 3, 0, 0x70);  // rows 1..3, column 0 only
    EXPECT_EQ(column(m, 0), "ACD E");
    EXPECT_EQ(column(m, 1), "12345");
    EXPECT_EQ(m.attrAt(4, 1), 0x70);
  }
  {
    SimMachine m;
    setUp();
    // A negative count moves the rows down: B, C, D become blank, B, C.
    CrtScroll(-1, 1, 0, 3, 1, 7);
    EXPECT_EQ(column(m, 0), "A BCE");
    EXPECT_EQ(column(m, 1), "1 235");
  }
  {
    SimMachine m;
    setUp();
    CrtScroll(2, 0, 0, 4, 1, 7);
    EXPECT_EQ(column(m, 0), "CDE  ");
  }
  {
    // A window of one row is blanked whatever the count.
    SimMachine m;
    setUp();
    CrtScroll(-3, 2, 0, 2, 1, 7);
    EXPECT_EQ(column(m, 0), "AB DE");
  }
}

TEST(CrtPeekPokeBox, SavedRectangleComesBackWithItsAttributes) {
  SimMachine m;
  pc::gotoxy(3, 2);
  pc::textattr(0x70);
  pc::cputs("HELLO");
  pc::textattr(7);
  // Two bytes per cell, character and attribute, for rows 1 to 3 and columns 2 to 6.
  unsigned char saved[2 * 3 * 5];
  CrtPeekBox(saved, 1, 2, 3, 6);
  // The high byte is the attribute 7, the low byte 0x20 is the blank.
  CrtFillBox(0x0720, 0, 0, 4, 10);
  EXPECT_EQ(m.row(2).substr(0, 10), std::string(10, ' '));
  CrtPokeBox(saved, 1, 2, 3, 6);
  EXPECT_EQ(m.row(2).substr(2, 5), "HELLO");
  EXPECT_EQ(m.attrAt(2, 3), 0x70);
  EXPECT_EQ(m.attrAt(3, 3), 7);
}

}  // namespace
