// The field editors as an operator uses them: keys in, the edited text, the
// result code, the bells and the screen cells out.
#include "screen/editors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "screen/gen.h"
#include "sim_machine.h"

namespace {

constexpr int kRow = 6, kCol = 11;  // frame position of the edited field
// The longest entry in the table has 18 characters, so its room is 19 bytes and 21 guard bytes
// remain behind it.
constexpr size_t kBuf = 40;

// The caller's buffer, guarded: everything past the room the editor may use
// must stay untouched.
struct Field {
  // The '#' fill must come before the copy: the entry and its terminator overwrite the front, and
  // the bytes from room on keep the mark that guardIntact looks for.
  char buf[kBuf];
  size_t room;
  explicit Field(const char* entry) {
    std::memset(buf, '#', kBuf);
    std::strcpy(buf, entry);
    // The editor may fill nine cells even when the entry is shorter, and a longer entry keeps its
    // own length; the one added is for the terminator. "12" gives 10 bytes, "ABCDEFGHIJKL" gives
    // 13.
    room = std::max<size_t>(std::strlen(entry), 9) + 1;
  }
  bool guardIntact() const {
    for (size_t i = room; i < kBuf; ++i)
      if (buf[i] != '#') return false;
    return true;
  }
};

// One run of EditString: keys are pressed in order on the entry text, and text is what the buffer
// must hold afterwards. The results expected are 0 for Esc, 1 for Up, 2 for Down, 3 for Enter, 4
// for F1 and 5 for F2; with context -2, Up and Down give 3 as well.
struct EditCase {
  const char* what;
  const char* entry;
  std::vector<int> keys;
  int type;
  int context;
  int result;
  const char* text;
  int beeps;
};

std::vector<int> repeat(int key, int times) {
  return std::vector<int>(times, key);
}
std::vector<int> typed(const std::string& text) {
  return std::vector<int>(text.begin(), text.end());
}
// Joins key lists so that a case can mix typed text with named keys. The left list is taken by
// value, so appending leaves the caller's list alone.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Typing overwrites rather than inserts: in "Backspace", two Rights and a Backspace turn "12345"
// into "1345" with the cursor on the 3, which '9' then replaces to give "1945". A refused exit
// rings the bell and leaves the editor running, so such cases need a further key that does end it,
// such as F2, which skips validation, or Esc.
TEST(EditString, KeysFieldTypesAndResults) {
  using namespace Key;
  const EditCase cases[] = {
      // What can be typed.
      {"type 3 refuses minus", "", {'-', '5', Enter}, 3, 0, 3, "5", 0},
      {"type 1 minus first", "", {'-', '5', Enter}, 1, 0, 3, "-5", 0},
      {"type 2 minus later refused", "", {'5', '-', '.', '2', Enter}, 2, 0, 3, "5.2", 0},
      {"type 3 letters refused", "", {'a', '1', 'e', '2', ' ', Enter}, 3, 0, 3, "12", 0},
      {"type 0 set", "", {'A', 'b', '.', '-', '9', '_', '/', ',', Enter}, 0, 0, 3, "Ab.-9", 0},
      {"type 0 refuses a blank", "", {'A', ' ', 'B', Enter}, 0, 0, 3, "AB", 0},
      {"cut at the first blank", "", {'A', Right, 'B', Enter}, 0, 0, 3, "A", 0},
      {"scan-code letters", "HOME", typed("HPSKM;<") + std::vector<int>{Enter}, 0, 0, 3, "HPSKM",
       0},
      {"type -1 takes nothing", "AB", {'5', 'x', Enter}, -1, 0, 3, "AB", 0},
      {"other types take nothing", "AB", {'5', 'x', Enter}, 7, 0, 3, "AB", 0},
      // Validation on leaving.
      {"type 2 zero beeps", "0", {Enter, F2}, 2, 0, 5, "0", 1},
      {"type 2 0.00 beeps on every exit", "0.00", {Enter, Up, Down, F1, Esc}, 2, 0, 0, "0.00", 4},
      {"type 2 negative passes", "-3", {Enter}, 2, 0, 3, "-3", 0},
      {"type 3 negative beeps", "-1.5", {Enter, F1, Del, Enter}, 3, 0, 3, "1.5", 2},
      {"type 3 zero then fixed", "0", {Enter, '7', Enter}, 3, 0, 3, "7", 1},
      {"type 3 value behind a blank", "5", {Del, Right, Right, '7', Enter, Esc}, 3, 0, 0, "5", 1},
      {"type 1 zero passes", "0", {Enter}, 1, 0, 3, "0", 0},
      {"type 0 empty passes", "", {Enter}, 0, 0, 3, "", 0},
      // How the edit ends.
      {"Up", "12", {Up}, 3, 0, 1, "12", 0},
      {"Down", "12", {Down}, 3, 0, 2, "12", 0},
      {"Up in a preset menu", "12", {Up}, 3, 4, 1, "12", 0},
      {"Up with context -2", "12", {Up}, 3, -2, 3, "12", 0},
      {"Down with context -2", "12", {Down}, 3, -2, 3, "12", 0},
      {"F1", "12", {F1}, 3, 0, 4, "12", 0},
      {"F2 keeps the edited text", "12", {'9', F2}, 3, 0, 5, "92", 0},
      {"F2 is not validated", "12", {'0', Del, F2}, 2, 0, 5, "0", 0},
      {"Esc restores", "12.5", {'9', '9', Del, Esc}, 3, 0, 0, "12.5", 0},
      // Cursor movement and deletion.
      {"last position is overwritten", "", typed("12345678901") + std::vector<int>{Enter}, 3, 0, 3,
       "123456781", 0},
      {"Left at 0 and Right at the end beep", "",
       std::vector<int>{Left} + repeat(Right, 9) + std::vector<int>{'4', Enter}, 0, 0, 3, "", 2},
      {"Del in the middle", "12345", {Right, Right, Del, Enter}, 3, 0, 3, "1245", 0},
      {"Backspace", "12345", {Right, Right, Backspace, '9', Enter}, 3, 0, 3, "1945", 0},
      {"Backspace at 0 does nothing", "12345", {Backspace, Enter}, 3, 0, 3, "12345", 0},
      {"nine characters", "123456789", {Right, Del, Enter}, 3, 0, 3, "13456789", 0},
      // Texts longer than the field keep their length and their buffer.
      {"long text Del", "ABCDEFGHIJKL", {Del, Enter}, 0, 0, 3, "BCDEFGHIJKL", 0},
      {"long text Backspace at the end", "ABCDEFGHIJKL",
       repeat(Right, 11) + std::vector<int>{Backspace, Enter}, 0, 0, 3, "ABCDEFGHIJL", 0},
      {"long text typed at the end", "ABCDEFGHIJKL",
       repeat(Right, 12) + std::vector<int>{'Z', 'Y', Enter}, 0, 0, 3, "ABCDEFGHIJKY", 1},
      {"Esc restores at most 15", "ABCDEFGHIJKLMNOPQR", {'Z', Esc}, 0, 0, 0, "ABCDEFGHIJKLMNO", 0},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own machine, so keys or screen contents left by one case cannot reach the
    // next.
    SimMachine m;
    Field f(c.entry);
    // No case expects -99, so an editor that never stored its result cannot pass for one that did.
    int result = -99;
    // Bells are counted as a difference from here, so the expected number covers the edit alone.
    const unsigned long bells = m.bells();
    m.start([&] { result = EditString(f.buf, kRow, kCol, c.context, c.type); });
    for (int k : c.keys) m.press(k);
    // The result and the buffer are final once the editor has returned; if it is still waiting for
    // a key, the checks below would mean nothing, hence the ASSERT.
    ASSERT_TRUE(m.waitForEnd());
    EXPECT_EQ(result, c.result);
    EXPECT_STREQ(f.buf, c.text);
    EXPECT_EQ(m.bells() - bells, static_cast<unsigned long>(c.beeps));
    EXPECT_TRUE(f.guardIntact());
  }
}

// Frame columns of the field that show attribute 7 (the cursor), as a string of indexes.
std::string normalCells(const SimMachine& m, int width) {
  // Each index becomes one digit, which works for widths up to 10. Returning all matches rather
  // than the first also shows a second cursor cell left behind by a move.
  std::string s;
  for (int i = 0; i < width; ++i)
    if (m.frameAttr(kRow, kCol + i) == 7) s += static_cast<char>('0' + i);
  return s;
}

TEST(EditString, FieldInReverseVideoWithANormalCursorCell) {
  SimMachine m;
  geo.colmove = 8;
  Field f("12");
  int result = -99;
  m.start([&] { result = EditString(f.buf, kRow, kCol, 0, 3); });
  EXPECT_EQ(m.frameText(kRow, kCol, 9), "12       ");
  EXPECT_EQ(normalCells(m, 9), "0");
  EXPECT_EQ(m.frameAttr(kRow, kCol + 9), 7);  // the field ends at 9 cells
  m.press(Key::Right);
  EXPECT_EQ(normalCells(m, 9), "1");
  // '5' replaces the 2 under the cursor and the cursor moves on to cell 2.
  m.type("5");
  EXPECT_EQ(m.frameText(kRow, kCol, 3), "15 ");
  EXPECT_EQ(normalCells(m, 9), "2");
  m.press(Key::Left);
  m.press(Key::Del);
  EXPECT_EQ(m.frameText(kRow, kCol, 9), "1        ");
  EXPECT_EQ(normalCells(m, 9), "1");
  // The eight digits fill cells 1 to 8. The cursor has no cell to move on to after the 9, so the
  // '0' typed next replaces it.
  m.type("23456789");
  m.type("0");
  EXPECT_EQ(m.frameText(kRow, kCol, 9), "123456780");
  EXPECT_EQ(normalCells(m, 9), "8");  // the cursor stays on the last cell
  m.press(Key::Enter);
  ASSERT_TRUE(m.waitForEnd());
  EXPECT_EQ(result, 3);
  EXPECT_STREQ(f.buf, "123456780");
  // Leaving with Enter blanks the field and returns it to the normal attribute; the text lives on
  // in the buffer alone. The tenth cell is included to cover the one just past the field.
  EXPECT_EQ(m.frameText(kRow, kCol, 10), std::string(10, ' '));
  EXPECT_EQ(normalCells(m, 10), "0123456789");
}

TEST(EditString, EscBlanksTheCellsAndShowsTheEntryText) {
  SimMachine m;
  Field f("12.5");
  int result = -99;
  m.start([&] { result = EditString(f.buf, kRow, kCol, 0, 3); });
  // Seven characters are more than the entry's four, so cells 4 to 6 would still show a 9 if Esc
  // redrew the entry without blanking first.
  m.type("9999999");
  m.press(Key::Esc);
  ASSERT_TRUE(m.waitForEnd());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(m.frameText(kRow, kCol, 10), "12.5      ");
  // The four cells of the restored text are not in the normal attribute; the blanks after them
  // are.
  EXPECT_EQ(normalCells(m, 10), "456789");
}

// EditTime over a field the caller has drawn in reverse video at frame row 4, column 14.
struct TimeRun {
  SimMachine m;
  char buf[16];
  int result = -99;
  int len;
  explicit TimeRun(const char* entry) {
    geo.colmove = 8;
    std::strcpy(buf, entry);
    len = static_cast<int>(std::strlen(entry));
    // The lambda keeps a pointer to this object and edits its buf, so a TimeRun has to stay where
    // it was built while the machine runs.
    m.start([this] {
      writeitem(buf, 4, 14, 0x70);
      result = EditTime(buf, 4, 14);
    });
  }
  int cursor() const {
    // Gives -1 when no cell has the normal attribute and -2 when more than one has, so neither can
    // match an expected position.
    int at = -1;
    for (int i = 0; i < len; ++i)
      if (m.frameAttr(4, 14 + i) == 7) at = at == -1 ? i : -2;
    return at;
  }
};

TEST(EditTime, CursorStepsOverTheSeparators) {
  TimeRun t("12:34:56");
  const unsigned long bells = t.m.bells();
  EXPECT_EQ(t.cursor(), 0);
  // The separators sit at 2 and 5, so the cursor goes from 1 to 3 and from 4 to 6. The repeated
  // last stop is the press that cannot move and rings the bell; the list for Left ends the same
  // way.
  const int rightStops[] = {1, 3, 4, 6, 7, 7};
  for (int want : rightStops) {
    t.m.press(Key::Right);
    EXPECT_EQ(t.cursor(), want);
  }
  EXPECT_EQ(t.m.bells(), bells + 1);
  const int leftStops[] = {6, 4, 3, 1, 0, 0};
  for (int want : leftStops) {
    t.m.press(Key::Left);
    EXPECT_EQ(t.cursor(), want);
  }
  EXPECT_EQ(t.m.bells(), bells + 2);
  t.m.press(Key::F1);
  ASSERT_TRUE(t.m.waitForEnd());
  EXPECT_EQ(t.result, 1);
  EXPECT_STREQ(t.buf, "12:34:56");
}

TEST(EditTime, DigitsFillAcrossTheSeparatorsAndStayAtTheEnd) {
  TimeRun t("12:34:56");
  // Two Rights lead from 0 to 3, past the separator. "98" fills 3 and 4, and the cursor lands on
  // 6.
  t.m.press(Key::Right, 2);
  t.m.type("98");
  EXPECT_EQ(t.cursor(), 6);
  t.m.type("01");
  EXPECT_EQ(t.cursor(), 7);
  // Both digits go into position 7, the 3 over the 2, so the seconds end as "03". The 98 minutes
  // stay too: EditTime does not check ranges.
  t.m.type("23");
  EXPECT_EQ(t.cursor(), 7);
  EXPECT_EQ(t.m.frameText(4, 14, 8), "12:98:03");
  EXPECT_EQ(t.m.frameAttr(4, 14 + 6), 0x70);
  t.m.press(Key::F1);
  ASSERT_TRUE(t.m.waitForEnd());
  EXPECT_EQ(t.result, 1);
  EXPECT_STREQ(t.buf, "12:98:03");
}

TEST(EditTime, DateLayoutAndIgnoredKeys) {
  TimeRun t("03-04-2002");
  // Four digits fill positions 0, 1, 3 and 4, which leaves the cursor on the first digit of the
  // year.
  t.m.type("1215");
  EXPECT_EQ(t.cursor(), 6);
  // Letters, separators, Enter, Esc, Del, Backspace and other function keys change nothing.
  for (int k : {int{'a'}, int{'-'}, int{':'}, int{' '}, Key::Enter, Key::Esc, Key::Del,
                Key::Backspace, Key::F3})
    t.m.press(k);
  EXPECT_EQ(t.cursor(), 6);
  // The fifth digit has no position of its own and replaces the last: 1999 becomes 1997.
  t.m.type("19997");
  EXPECT_EQ(t.cursor(), 9);
  t.m.press(Key::F1);
  ASSERT_TRUE(t.m.waitForEnd());
  EXPECT_EQ(t.result, 1);
  EXPECT_STREQ(t.buf, "12-15-1997");
}

// EditTime changes the caller's buffer as digits are typed, so leaving without F1 has to put the
// entry text back, and result 0 tells the caller that nothing was accepted.
TEST(EditTime, F2UpAndDownRestoreTheEntryText) {
  for (int key : {Key::F2, Key::Up, Key::Down}) {
    TimeRun t("23:59:00");
    t.m.type("0101");
    EXPECT_STREQ(t.buf, "01:01:00");
    t.m.press(key);
    ASSERT_TRUE(t.m.waitForEnd());
    EXPECT_EQ(t.result, 0);
    EXPECT_STREQ(t.buf, "23:59:00");
  }
}

// Names 1 to 3 land on rows 3 to 5 from column 2, and the highlight falls on the second of them.
// Names 0 and 4 lie outside the window and must not be drawn.
TEST(Pisz, WindowOfNamesWithOneHighlightedRow) {
  SimMachine m;
  geo.colmove = 8;
  char names[5][22] = {"ZERO.R57", "ONE.R57", "", "THREE.R57", "FOUR.R57"};
  // With no terminator, a draw that trusted one would run on into "THREE.R57" in the next slot;
  // the row must stop after the slot's 22 characters.
  std::memset(names[2], 'X', 22);  // a slot filled to its end, no terminator
  drawNameRows(names, 1, 3, 2, 3, 1);
  EXPECT_EQ(m.frameText(3, 2, 8), "ONE.R57 ");
  EXPECT_EQ(m.frameText(4, 2, 23), std::string(22, 'X') + " ");
  EXPECT_EQ(m.frameText(5, 2, 10), "THREE.R57 ");
  EXPECT_EQ(m.frameAttr(3, 2), 7);
  EXPECT_EQ(m.frameAttr(4, 2), 0x70);
  // The highlight spans the 22 cells from column 2 to column 23 and ends there, so column 24 is
  // normal again.
  EXPECT_EQ(m.frameAttr(4, 23), 0x70);
  EXPECT_EQ(m.frameAttr(4, 24), 7);
  EXPECT_EQ(m.frameAttr(5, 2), 7);
  EXPECT_FALSE(m.showsText("ZERO"));
  EXPECT_FALSE(m.showsText("FOUR"));
}

}  // namespace
