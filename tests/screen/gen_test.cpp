// The menu frame, menus, titles, key legends, the selection list and the
// message box, in frame coordinates.
#include "screen/gen.h"

#include <gtest/gtest.h>

#include <string>

#include "core/geometry.h"
#include "platform/machine/console.h"
#include "sim_machine.h"

namespace {

// Draws menus, titles, legends and boxes in frame coordinates and checks the cells they leave. The
// frame is 24 columns by 16 rows, and geo.colmove shifts it right on the screen, so with 8 its
// column 1 is screen column 9. Drawing calls are made directly, while scrollSelect and messageBox
// wait for keys and therefore run inside m.start. Several tests end by checking that the console
// attribute is back at 7, since a leftover 0x70 would colour whatever is written next.
const char* const kItems[8] = {"Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven"};

unsigned char frameCh(const SimMachine& m, int row, int col) {
  return static_cast<unsigned char>(m.frameText(row, col, 1)[0]);
}

// Takes plain screen coordinates, column first, which geo.colmove doesn't shift.
void writeAt(int screenCol, int screenRow, const char* s) {
  pc::gotoxy(screenCol, screenRow);
  pc::cputs(s);
}

TEST(Genmenu, ClearFlagZeroDrawsOverTheScreen) {
  SimMachine m;
  geo.colmove = 8;
  writeAt(8 + 10, 9, "ZZZZZZZZ");  // frame row 9, inside the frame
  writeAt(40, 20, "OUTSIDE");
  genmenu(kItems, 3, 5, 5, 1, 0, 1);
  EXPECT_EQ(frameCh(m, 1, 1), 0xC9);
  EXPECT_EQ(frameCh(m, 16, 24), 0xBC);
  EXPECT_EQ(m.charAt(1, 9), static_cast<char>(0xC9));  // frame column 1 is screen column 9
  EXPECT_EQ(m.frameText(5, 5, 4), "Zero");
  EXPECT_EQ(m.frameText(6, 5, 3), "One");
  EXPECT_EQ(m.frameText(7, 5, 3), "Two");
  // The highlight covers exactly the item's characters.
  EXPECT_EQ(m.frameAttr(6, 4), 7);
  EXPECT_EQ(m.frameAttr(6, 5), 0x70);
  EXPECT_EQ(m.frameAttr(6, 7), 0x70);
  EXPECT_EQ(m.frameAttr(6, 8), 7);
  EXPECT_EQ(m.frameAttr(5, 5), 7);
  EXPECT_EQ(m.frameText(9, 10, 8), "ZZZZZZZZ");
  EXPECT_TRUE(m.showsText("OUTSIDE"));
  EXPECT_EQ(pc::console().attr, 7);
}

TEST(Genmenu, ClearFlagOneClearsAndALaterFirstItemKeepsRows) {
  SimMachine m;
  writeAt(40, 20, "OUTSIDE");
  writeAt(5, 5, "OLD");
  // The last argument counts items from 1, so 3 skips items 0 and 1. The highlight, also 3, counts
  // from 0 and picks "Three".
  genmenu(kItems, 4, 5, 5, 3, 1, 3);
  EXPECT_FALSE(m.showsText("OUTSIDE"));
  EXPECT_EQ(m.frameText(5, 5, 4), "    ");  // items 0 and 1 not drawn
  EXPECT_EQ(m.frameText(7, 5, 3), "Two");   // item i on row first row + i
  EXPECT_EQ(m.frameText(8, 5, 5), "Three");
  EXPECT_EQ(m.frameAttr(8, 5), 0x70);
  EXPECT_EQ(m.frameAttr(7, 5), 7);
}

TEST(Gentitle, CentredWithTruncatingDivision) {
  SimMachine m;
  geo.colmove = 8;
  // The frame comes first because the title is written over its top border; the border must show
  // again on both sides of the text.
  drawFrame();
  const char* lines[] = {" Main Menu ", "ABCDEFGHIJKLMNOPQRSTUVWXY", "1234567890123456789012345x"};
  gentitle(lines, 3, 1);
  // 11 characters: column (24 - 11) / 2 + 1 = 7, on the top border.
  EXPECT_EQ(m.frameText(1, 7, 11), " Main Menu ");
  EXPECT_EQ(frameCh(m, 1, 6), 0xCD);
  EXPECT_EQ(frameCh(m, 1, 18), 0xCD);
  // 25 characters: (24 - 25) / 2 is 0, so column 1.
  EXPECT_EQ(m.frameText(2, 1, 25), "ABCDEFGHIJKLMNOPQRSTUVWXY");
  // 26 characters: (24 - 26) / 2 + 1 = 0.
  EXPECT_EQ(m.frameText(3, 0, 26), "1234567890123456789012345x");
}

TEST(Genlabel, PairsCentredAndAnOddCountEndsHighlighted) {
  SimMachine m;
  geo.colmove = 8;
  const char* even[] = {"F1", "OK  ", "F2", "Cancel Menu"};  // 19 characters: column 3
  genlabel(even, 4, 15);
  EXPECT_EQ(m.frameText(15, 3, 19), "F1OK  F2Cancel Menu");
  // Strings at even positions are keys in reverse video, those at odd positions captions in
  // attribute 7.
  const int attrs[] = {0x70, 0x70, 7, 7, 7, 7, 0x70, 0x70, 7};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m.frameAttr(15, 3 + i), attrs[i]) << i;

  const char* odd[] = {"F1", "OK", "F2"};  // 6 characters: column 10
  genlabel(odd, 3, 13);
  // Reading one column more on each side shows that nothing is written around the label.
  EXPECT_EQ(m.frameText(13, 9, 8), " F1OKF2 ");
  EXPECT_EQ(m.frameAttr(13, 10), 0x70);
  EXPECT_EQ(m.frameAttr(13, 12), 7);
  EXPECT_EQ(m.frameAttr(13, 14), 0x70);
  EXPECT_EQ(m.frameAttr(13, 15), 0x70);
  EXPECT_EQ(m.frameAttr(13, 16), 7);
  EXPECT_EQ(pc::console().attr, 7);
}

TEST(Writeitem, WritesAtTheFramePositionAndRestoresTheAttribute) {
  SimMachine m;
  geo.colmove = 8;
  writeitem("Value", 4, 14, 0x70);
  // Frame column 14 is screen column 22, index 21 in the zero-based row text.
  EXPECT_EQ(m.row(4).substr(8 + 13, 5), "Value");
  EXPECT_EQ(m.frameAttr(4, 14), 0x70);
  EXPECT_EQ(pc::console().attr, 7);
}

// Runs scrollSelect over the 8 items drawn from frame row 5, column 5.
struct SelectRun {
  SimMachine m;
  int result = -99;
  SelectRun() {
    m.start([this] {
      genmenu(kItems, 8, 5, 5, 0, 1, 1);
      // No start index is passed: the list begins at item 0, which the menu was just drawn with as
      // highlighted.
      result = scrollSelect(kItems, 8, 5, 5);
    });
  }
  int highlighted() const {
    int found = -1;
    for (int i = 0; i < 8; ++i)
      if (m.frameAttr(5 + i, 5) == 0x70) found = found == -1 ? i : -2;
    return found;
  }
};

TEST(ScrollSelect, WrapsBothWaysAndEnterGivesTheIndex) {
  SelectRun s;
  // "Seven" is the last item drawn, so waiting for it means the whole menu is up.
  ASSERT_TRUE(s.m.waitForText("Seven"));
  EXPECT_EQ(s.highlighted(), 0);
  s.m.press(Key::Up);
  EXPECT_EQ(s.highlighted(), 7);
  EXPECT_EQ(s.m.frameText(12, 5, 5), "Seven");
  s.m.press(Key::Down);
  EXPECT_EQ(s.highlighted(), 0);
  s.m.press(Key::Up);
  s.m.press(Key::Up);
  EXPECT_EQ(s.highlighted(), 6);
  // Three steps from 6 pass 7, wrap to 0 and end on 1.
  s.m.press(Key::Down, 3);
  EXPECT_EQ(s.highlighted(), 1);
  s.m.press(Key::Left);  // ignored
  s.m.type("x");
  EXPECT_EQ(s.highlighted(), 1);
  s.m.press(Key::Enter);
  ASSERT_TRUE(s.m.waitForEnd());
  EXPECT_EQ(s.result, 1);
}

TEST(ScrollSelect, EscAndF2Cancel) {
  for (int key : {Key::Esc, Key::F2}) {
    SelectRun s;
    s.m.press(Key::Down);
    s.m.press(key);
    ASSERT_TRUE(s.m.waitForEnd());
    EXPECT_EQ(s.result, -1);
  }
}

// The codes of H, P and < are 72, 80 and 60, the same numbers as the scan codes of Up, Down and
// F2, and the list treats them alike.
TEST(ScrollSelect, TypedHPAndLessThanActLikeUpDownAndF2) {
  SelectRun s;
  s.m.type("P");
  EXPECT_EQ(s.highlighted(), 1);
  s.m.type("PP");
  EXPECT_EQ(s.highlighted(), 3);
  s.m.type("H");
  EXPECT_EQ(s.highlighted(), 2);
  s.m.type("<");
  ASSERT_TRUE(s.m.waitForEnd());
  EXPECT_EQ(s.result, -1);
}

TEST(MessageBox, BellBoxLinesKeyThenBlank) {
  SimMachine m;
  geo.colmove = 8;
  int key = -1;
  const unsigned long bells = m.bells();
  m.start([&] {
    drawFrame();
    // Three lines of 20 characters give a box on rows 6 to 10 and columns 2 to 23, with the text
    // from column 3.
    key = messageBox(6, "   NO CONNECTION    ", "                    ", "  Press any key...  ");
  });
  ASSERT_TRUE(m.waitForText("NO CONNECTION"));
  EXPECT_EQ(m.bells(), bells + 1);
  EXPECT_EQ(frameCh(m, 6, 2), 0xC9);
  EXPECT_EQ(frameCh(m, 10, 23), 0xBC);
  EXPECT_EQ(m.frameText(7, 3, 20), "   NO CONNECTION    ");
  EXPECT_EQ(m.frameAttr(7, 3), 0x70);
  EXPECT_EQ(m.frameAttr(9, 22), 0x70);
  m.press(Key::F1);
  ASSERT_TRUE(m.waitForEnd());
  // F1 has no character, so its scan code comes back.
  EXPECT_EQ(key, 59);
  for (int r = 6; r <= 10; ++r) EXPECT_EQ(m.frameText(r, 2, 22), std::string(22, ' ')) << r;
  EXPECT_EQ(frameCh(m, 8, 1), 0xBA);  // the menu frame itself stays
}

}  // namespace
