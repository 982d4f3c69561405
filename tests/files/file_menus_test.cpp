// The data file list, the View and Delete Files menus and the file viewer,
// on the simulated machine.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "core/model.h"
#include "platform/machine/files.h"
#include "scenario/logging_rig.h"
#include "sim_machine.h"

namespace {

// Drives the file screens by key presses and checks what the simulated display, the bell count and
// the disk then hold. The record builders below join fixed-length records into data file contents
// for whichever meter model the build is for, and a test writes these to a SimMachine before
// toMenu starts it and opens a menu from the main screen. ViewRig goes one step further and opens
// the first listed file in the viewer. Screen cells are read by row, column and width, so the
// tests wait for a known text before they read the cells around it.
std::string ext() {
  return std::string(".") + thisModel().dataExtension;
}

// Pads with blanks or cuts to 21 characters, then adds the line feed, so a record takes 22 bytes
// whatever is passed in. Text beyond column 21 is lost without notice.
std::string rec(std::string s) {
  s.resize(21, ' ');
  return s + "\n";
}

std::string fmt(const char* f, double v) {
  char b[32];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

// A reading record of the build's model: place letter, string, time.
std::string reading(char place, int field1) {
  std::string s = meterString(plainStatus(), field1, -20);
  s = s.substr(0, s.find('\r'));
  s[0] = place;
  s.resize(13, ' ');
  return rec(s + "09400000");
}

// The two records that open a data file. The four settings are written as one digit each, in the
// order unit, dipole, mode, component; a value above 9 would shift the digits after it.
std::string header(int unit = 0, int dipole = 0, int mode = 0, int component = 0) {
  char digits[64];
  std::snprintf(digits, sizeof digits, "%d%d%d%d", unit, dipole, mode, component);
  return rec(std::string(thisModel().identification) + "GRD" + digits) + rec("H FIXTURE    0.100");
}

// The four records that open a survey line: name, start station, direction with increment, and
// date with time. The name is a C string, so it ends at its first NUL.
std::string line(const char* name, double start, double inc, char dir = 'N') {
  return rec(std::string("L") + name) + rec(fmt("B%11.2f", start)) +
         rec(std::string("A") + dir + "      " + fmt("%11.3f", inc)) + rec("Z03052026 09:40:00. 0");
}

// Chooses a main menu entry by its distance from the top: 5 is View Files (what = 0) and 6 is
// Delete Files (what = 1). A failed ASSERT here leaves only this helper and the calling test goes
// on, so callers wait for their own screen.
void toMenu(SimMachine& m, int what) {
  m.start();
  ASSERT_TRUE(m.waitForText("View Files"));
  m.press(Key::Down, 5 + what);
  m.press(Key::Enter);
}

// The nine columns between the "Stn :" label, which ends in column 8, and the unit in column 19.
std::string station(SimMachine& m) {
  return m.frameText(6, 9, 9);
}

// --- the list -------------------------------------------------------------

TEST(FileList, LinesOfTwentyThreeBytes) {
  SimMachine m;
  m.writeFile("ABCDEFGH" + ext(), std::string(1234, 'x'));
  m.writeFile("E" + ext(), "");
  m.writeFile("OTHER.XYZ", "nope");
  // A data file of a billion bytes does not fit the size field: left out,
  // and each such file is named.
  for (const char* big : {"HUGE", "HUGE2"}) {
    const std::string huge = m.path(big + ext());
    // The comma operator creates the empty file first, then truncate stretches it. The size is
    // reached without writing the data, and 1000000000 has ten digits, one more than the size
    // field holds.
    ASSERT_EQ(truncate((m.writeFile(big + ext(), ""), huge.c_str()), 1000000000L), 0);
  }
  toMenu(m, 0);
  for (const char* big : {"HUGE", "HUGE2"}) {
    ASSERT_TRUE(m.waitForFrameRow(12, "  File too large:   "));
    const std::string name = big + ext();
    // The name is centred in 20 columns, with the odd blank on the right: HUGE with its extension
    // is 8 long and gets 6 and 6, HUGE2 is 9 long and gets 5 and 6.
    EXPECT_EQ(m.frameText(13, 3, 20),
              std::string((20 - name.size()) / 2, ' ') + name +
                  std::string(20 - (20 - name.size()) / 2 - name.size(), ' '));
    m.press(Key::Enter);
  }
  ASSERT_TRUE(m.waitForText(" View Files "));
  const std::string list = m.readFile("filename.$$$");
  EXPECT_EQ(list,
            "ABCDEFGH" + ext() + "     1234\r\n" + "E" + ext() + std::string(15, ' ') + "0\r\n");
  EXPECT_EQ(m.frameText(2, 2, 21), "Name             Size");
  EXPECT_EQ(m.frameText(3, 2, 21), "ABCDEFGH" + ext() + "     1234");
  m.press(Key::F2);
  ASSERT_TRUE(m.waitForText("Delete Files"));
  // The list file lasts only while the menu is open: leaving with F2 removes it.
  EXPECT_FALSE(m.fileExists("filename.$$$"));
}

// Nothing that can be listed: the box in each menu, and an old list kept.
TEST(FileList, NoDataFilesKeepsAnOldList) {
  struct Case {
    const char* what;
    const char* file;  // with the build's extension when it ends in "."
  };
  const Case cases[] = {
      {"another model's files only", "OTHER.XYZ"},
      {"names that begin with +", "+PLUS."},
  };
  for (const Case& c : cases) {
    for (int what : {0, 1, 2}) {  // View, Delete, Upload
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(what));
      SimMachine m;
      std::string file = c.file;
      // The extension is known only at run time, so a trailing dot in the table stands for it:
      // "+PLUS." becomes "+PLUS" and the build's extension.
      if (file.back() == '.') file = file.substr(0, file.size() - 1) + ext();
      m.writeFile(file, "nope");
      m.writeFile("filename.$$$", "old list");
      m.start();
      ASSERT_TRUE(m.waitForText("View Files"));
      // Upload sits just above View Files in the main menu, four steps down instead of five.
      m.press(Key::Down, what == 2 ? 4 : 5 + what);
      m.press(Key::Enter);
      ASSERT_TRUE(m.waitForFrameRow(12, "No data files found "));
      EXPECT_EQ(m.frameText(13, 3, 20), "    press any key   ");
      EXPECT_EQ(m.frameText(14, 3, 20), "     to continue    ");
      m.press(Key::Enter);
      ASSERT_TRUE(m.waitForFrameRow(11, "Delete Files"));
      // The old list has to survive byte for byte, so the search for files must come up empty
      // before the list file is opened for writing.
      EXPECT_EQ(m.readFile("filename.$$$"), "old list");
    }
  }
}

// A list that cannot be written is no catalogue: none is left, and the
// operator is told.
TEST(FileList, AListThatCannotBeWritten) {
  SimMachine m;
  m.writeFile("A" + ext(), "x");
  // Set only after the data file is on disk, so that the list is what fails to be written and not
  // the fixture.
  pc::setWritesFail(true);
  toMenu(m, 0);
  ASSERT_TRUE(m.waitForFrameRow(12, " Cannot write list  "));
  m.press(Key::Enter);
  ASSERT_TRUE(m.waitForFrameRow(11, "Delete Files"));
  pc::setWritesFail(false);
  EXPECT_FALSE(m.fileExists("filename.$$$"));
}

// --- the menus ------------------------------------------------------------

void writeFiles(SimMachine& m, int n) {
  for (int i = 1; i <= n; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d", i);
    m.writeFile(name + ext(), std::string(static_cast<size_t>(i), 'x'));
  }
}

std::string nameAt(SimMachine& m, int row) {
  return m.frameText(row, 2, 3);
}

// The list shows eleven entries, on rows 3 to 13. With 12 files, 11 presses of Down reach F12 and
// push F01 off the top; 13 presses make the same 11 moves and then beep twice.
TEST(FileMenus, ScrollingBeyondElevenFiles) {
  struct Case {
    int files, downs;
    const char* top;
    const char* highlighted;
    unsigned long bells;
  };
  const Case cases[] = {
      {1, 1, "F01", "F01", 1},    // Down beeps
      {11, 11, "F01", "F11", 1},  // nothing scrolls
      {12, 11, "F02", "F12", 0},  // the list scrolls by one line
      {12, 13, "F02", "F12", 2},  // and stops at the last file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files);
    SimMachine m;
    writeFiles(m, c.files);
    toMenu(m, 0);
    ASSERT_TRUE(m.waitForText(" View Files "));
    // The bell count runs from the start of the machine, so only its growth from here on is
    // compared.
    const unsigned long bells = m.bells();
    m.press(Key::Down, c.downs);
    EXPECT_EQ(nameAt(m, 3), c.top);
    // The highlight is found by its attribute, 0x70, dark text on a light ground. Rows count from
    // 3, so 0 means that no row was highlighted.
    int hl = 0;
    for (int r = 3; r <= 13; ++r)
      if (m.frameAttr(r, 2) == 0x70) hl = r;
    ASSERT_GT(hl, 0);
    EXPECT_EQ(nameAt(m, hl), c.highlighted);
    EXPECT_EQ(m.bells() - bells, c.bells);
    // Back up to the first file: the list scrolls back, then Up beeps.
    m.press(Key::Up, c.files + 1);
    EXPECT_EQ(nameAt(m, 3), "F01");
    EXPECT_EQ(m.frameAttr(3, 2), 0x70);
  }
}

TEST(FileMenus, DeleteAfterConfirmation) {
  SimMachine m;
  writeFiles(m, 13);
  toMenu(m, 1);
  ASSERT_TRUE(m.waitForText(" Delete Files "));
  m.press(Key::Down, 12);  // scrolled: F13 on the last row
  m.press(Key::Enter);
  ASSERT_TRUE(m.waitForFrameRow(10, "    Delete file   "));
  // The name stands in a field of 12 with three blanks on either side, 18 columns in all; F13 with
  // its extension fills 7 of the 12.
  EXPECT_EQ(m.frameText(11, 4, 18), "   F13" + ext() + std::string(8, ' '));
  m.press('n');
  EXPECT_TRUE(m.fileExists("F13" + ext()));
  // Refusing leaves the list scrolled as it was, with F13 still on the last row, so the next Enter
  // asks about the same file.
  EXPECT_EQ(nameAt(m, 13), "F13");
  m.press(Key::Enter);
  // The capital letter is used here and the small one in the other tests, so both are covered as a
  // yes.
  m.press('Y');
  ASSERT_TRUE(m.waitUntil([&] { return !m.fileExists("F13" + ext()); }, 1000, "the deletion"));
  // After a deletion the menu starts again from the top with a new list, now of 12 lines of 23
  // bytes.
  EXPECT_EQ(nameAt(m, 3), "F01");
  EXPECT_EQ(m.frameAttr(3, 2), 0x70);
  EXPECT_EQ(m.readFile("filename.$$$").size(), 12u * 23);
}

TEST(FileMenus, DeletingTheOnlyFile) {
  SimMachine m;
  writeFiles(m, 1);
  toMenu(m, 1);
  ASSERT_TRUE(m.waitForText(" Delete Files "));
  // F1 chooses the highlighted entry just as Enter does.
  m.press(Key::F1);
  m.press('y');
  // With the last file gone there is no list to return to: the box for an empty folder comes up
  // and leads back to the main menu.
  ASSERT_TRUE(m.waitForFrameRow(12, "No data files found "));
  m.press(Key::Enter);
  ASSERT_TRUE(m.waitForFrameRow(11, "Delete Files"));
  EXPECT_FALSE(m.fileExists("F01" + ext()));
}

// Two files whose names differ only in case, as copied in from elsewhere:
// each is listed by its own name, and what is done to an entry is done to
// that file alone.
std::string lowerExt() {
  std::string e = ext();
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char may hold.
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// Needs a host file system that tells case apart; elsewhere the second file would overwrite the
// first. Both contents are seven records, 154 bytes, so the sizes cannot tell the twins apart:
// only the names and the survey line names do.
TEST(FileMenus, TwinsInCaseAreListedAndActedOnApart) {
  const std::string upperName = "A" + ext(), lowerName = "a" + lowerExt();
  const std::string upperText = header() + line("UPPER", 0, 1) + reading('T', -1);
  const std::string lowerText = header() + line("LOWER", 0, 1) + reading('T', -2);
  auto twins = [&](SimMachine& m) {
    m.writeFile(upperName, upperText);
    m.writeFile(lowerName, lowerText);
  };
  auto entry = [](const std::string& name, size_t size) {
    char b[32];
    std::snprintf(b, sizeof b, "%-12s%9zu", name.c_str(), size);
    return std::string(b);
  };
  {
    SCOPED_TRACE("view");
    SimMachine m;
    twins(m);
    toMenu(m, 0);
    ASSERT_TRUE(m.waitForText(" View Files "));
    EXPECT_EQ(m.frameText(3, 2, 21), entry(upperName, upperText.size()));
    EXPECT_EQ(m.frameText(4, 2, 21), entry(lowerName, lowerText.size()));
    // The lower-case twin comes first so that the Up of the second pass ends on the first entry
    // whether or not the menu kept its highlight.
    for (int row : {1, 0}) {
      m.press(row ? Key::Down : Key::Up);
      m.press(Key::Enter);
      ASSERT_TRUE(m.waitForText(" View File Menu "));
      EXPECT_EQ(m.frameText(3, 5, 11), "File: " + (row ? lowerName : upperName));
      EXPECT_EQ(m.frameText(5, 4, 12), row ? "Line: LOWER " : "Line: UPPER ");
      m.press(Key::F2);
      ASSERT_TRUE(m.waitForText(" View Files "));
    }
  }
  for (int row : {0, 1}) {
    SCOPED_TRACE(row ? "delete the lower-case twin" : "delete the upper-case twin");
    SimMachine m;
    twins(m);
    toMenu(m, 1);
    ASSERT_TRUE(m.waitForText(" Delete Files "));
    if (row) m.press(Key::Down);
    m.press(Key::Enter);
    ASSERT_TRUE(m.waitForFrameRow(10, "    Delete file   "));
    EXPECT_EQ(m.frameText(11, 7, 5), row ? lowerName : upperName);
    m.press('y');
    const std::string& gone = row ? lowerName : upperName;
    const std::string& kept = row ? upperName : lowerName;
    ASSERT_TRUE(m.waitUntil([&] { return !m.fileExists(gone); }, 1000, "the deletion"));
    // The file kept is read by its own name on disk, which shows that the deletion did not fall on
    // its twin.
    EXPECT_EQ(m.readFile(kept), row ? upperText : lowerText);
    // The one left has no twin now: it is listed as DOS names are.
    EXPECT_EQ(m.frameText(3, 2, 21), entry("A" + ext(), (row ? upperText : lowerText).size()));
    m.press(Key::F2);
  }
}

// --- the viewer -----------------------------------------------------------

struct ViewRig {
  SimMachine m;
  explicit ViewRig(const std::string& content, const std::string& name = "SURVEY") {
    m.writeFile(name + ext(), content);
    toMenu(m, 0);
    m.waitForText(" View Files ");
    m.press(Key::Enter);
  }
  void key(int k) { m.press(k); }
  // Answers a boundary message and checks its first line.
  void boundary(const char* first) {
    // Reads the row at once, without waiting, so the key press before it must already have brought
    // the message up.
    EXPECT_EQ(m.frameText(12, 3, 20), first) << m.dump();
    m.press(Key::Enter);
  }
};

// Line one starts at 10.00 in steps of 0.50: readings at 10.00, 10.50 and 11.00, then the station
// record moves the count to 20.00, and the last reading falls at 20.50. A comment, a GPS group and
// a deleted reading lie between them. Line two gives 100.00, 100.125 and 100.25.
std::string twoLines() {
  return header() + line("LINE1", 10.0, 0.5) + reading('T', -123) + reading('T', -124) +
         rec("Chello      09400011") + reading('T', -125) + rec("@GPGGA,123519,4807.038") +
         rec("#,N,01131.000,E,1,08") + rec("!            09400020") + rec("S      20.00 09400030") +
         reading('T', -126) + rec("XT$-0127     09400050") + reading('T', -128) +
         line("LINE2", 100.0, 0.125, 'S') + reading('T', -200) + reading('T', -201) +
         reading('T', -202);
}

TEST(FileViewer, StationsForwardAndBackward) {
  ViewRig v(twoLines());
  ASSERT_TRUE(v.m.waitForText(" View File Menu "));
  EXPECT_EQ(v.m.frameText(3, 5, 16), "File: SURVEY" + ext());
  EXPECT_EQ(v.m.frameText(4, 5, 10), "Mode: Auto");
  EXPECT_EQ(v.m.frameText(5, 4, 12), "Line: LINE1 ");
  EXPECT_EQ(v.m.frameText(6, 4, 5), "Stn :");
  EXPECT_EQ(v.m.frameText(6, 19, 2), " m");
  EXPECT_EQ(v.m.frameText(12, 3, 5), "Dir:N");
  struct Step {
    int key;
    const char* station;
    const char* boundary;  // nullptr: none
  };
  // Left and Right stay within a survey line, Up and Down go to the first reading of another. A
  // comment keeps the station shown before it, so the same comment reads 10.50 on the way forward
  // and 11.00 on the way back. Other keys leave the view alone.
  const Step steps[] = {
      {0, "    10.00", nullptr},
      {Key::Right, "    10.50", nullptr},
      {Key::Right, "    10.50", nullptr},  // the comment
      {Key::Right, "    11.00", nullptr},  // a comment takes no station
      {Key::Right, "    20.00", nullptr},  // GPS skipped, the station record's value
      {Key::Right, "    20.50", nullptr},  // the deleted record skipped
      {Key::Right, "    20.50", "  Last reading in   "},
      {Key::Left, "    20.00", nullptr},
      {Key::Left, "    11.00", nullptr},  // back over the station record
      {Key::Left, "    11.00", nullptr},  // the comment
      {Key::Left, "    10.50", nullptr},
      {Key::Left, "    10.00", nullptr},
      {Key::Left, "    10.00", "  First reading in  "},
      {'a', "    10.00", nullptr},
      {Key::Esc, "    10.00", nullptr},
      {Key::Enter, "    10.00", nullptr},
      {Key::Down, "   100.00", nullptr},
      {Key::Right, "   100.12", nullptr},
      {Key::Right, "   100.25", nullptr},  // an increment of 0.125 in full
      {Key::Down, "   100.25", "  Last Survey Line  "},
      {Key::Up, "    10.00", nullptr},
      {Key::Up, "    10.00", "  First Survey Line "},
  };
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(i++);
    // Key 0 presses nothing: the first step checks the view as it opens.
    if (s.key) v.key(s.key);
    if (s.boundary) v.boundary(s.boundary);
    EXPECT_EQ(station(v.m), s.station) << v.m.dump();
  }
  EXPECT_EQ(v.m.frameText(5, 4, 12), "Line: LINE1 ");
  v.key(Key::Right);
  v.key(Key::Right);
  EXPECT_EQ(v.m.frameText(13, 2, 11), "Cmnt: hello");
  EXPECT_EQ(v.m.frameAttr(13, 8), 0x70);
  v.key(Key::F2);
  ASSERT_TRUE(v.m.waitForText(" View Files "));
}

// A name or comment that a damaged file cuts with a NUL byte is shown up to
// it, blank after it: nothing of the line shown before stays in its field.
TEST(FileViewer, TextCutByANulByteIsShownBlankAfterIt) {
  // The NUL is joined on as a character because a literal passed as a C string would end there.
  // For the same reason the second line's four header records are spelled out below instead of
  // coming from line().
  const std::string cut = std::string("LAB") + '\0' + "XYZ";
  ViewRig v(header() + line("LONGNAME", 0, 1) + reading('T', -1) + rec(cut) + rec("B       5.00") +
            rec("AN          1.000") + rec("Z03052026 09:40:00. 0") +
            rec(std::string("Cok") + '\0' + "QRSTUVW") + reading('T', -2));
  ASSERT_TRUE(v.m.waitForText(" View File Menu "));
  EXPECT_EQ(v.m.frameText(5, 4, 14), "Line: LONGNAME");
  // The first name fills all 8 columns, so any of it left behind "AB" would show in the six blanks
  // expected.
  v.key(Key::Down);
  EXPECT_EQ(v.m.frameText(5, 4, 14), "Line: AB      ") << v.m.dump();
  EXPECT_EQ(v.m.frameText(13, 2, 17), "Cmnt: ok         ");
  // The comment field starts in column 8 and is 11 wide, so column 18 is its last cell.
  EXPECT_EQ(v.m.frameAttr(13, 18), 0x70);  // the field's whole width
}

TEST(FileViewer, ChannelRowsOfTheModel) {
  ViewRig v(header() + line("L", 0, 1) + reading('T', -123));
  ASSERT_TRUE(v.m.waitForText(" View File Menu "));
  const MeterModel& model = thisModel();
  // Models with separations have fixed labels on rows 7 to 9; for the others the label of the
  // first channel is expected on row 7.
  if (model.separations) {
    EXPECT_EQ(v.m.frameText(7, 3, 7), "Cond:  ");
    EXPECT_EQ(v.m.frameText(8, 3, 17), "Dip.:  Vertical  ");
    EXPECT_EQ(v.m.frameText(9, 3, 7), "Sep.:  ");
  } else {
    EXPECT_EQ(v.m.frameText(7, 3, 7).substr(0, std::string(model.channels[0].label).size()),
              model.channels[0].label);
  }
  if (model.id == ModelId::VX57) {
    EXPECT_EQ(v.m.frameText(7, 3, 20), "Cond/V:   12.30 mS/m");
  }
  // Compares both ways: the marker label must be there for a model with a status and absent for
  // one without.
  EXPECT_EQ(v.m.frameText(12, 18, 4) == "Mkr:", model.hasStatus);
}

// Searches for the first component and dipole setting at which the model takes two readings a
// station, and skips the test if it has none. The pair is set together, and the outer loop ends
// once co is found.
TEST(FileViewer, TwoReadingsAStationInManualMode) {
  const MeterModel& model = thisModel();
  int co = -1, di = -1;
  for (int c = 0; c <= 2 && co < 0; ++c)
    for (int d = 0; d <= 2; ++d)
      if (readingsPerStation(model, c, d) == 2) {
        co = c;
        di = d;
        break;
      }
  if (co < 0) GTEST_SKIP() << "one reading a station for this model";
  // The second reading of a station has the place letter '2'. The station moves on by 2.0 only
  // after it, so four readings give 5, 5, 7, 7.
  ViewRig v(header(1, di, 2, co) + line("L", 5.0, 2.0) + reading('T', -100) + reading('2', -101) +
            reading('T', -102) + reading('2', -103));
  ASSERT_TRUE(v.m.waitForText(" View File Menu "));
  EXPECT_EQ(v.m.frameText(4, 5, 12), "Mode: Manual");
  EXPECT_EQ(v.m.frameText(6, 19, 2), "ft");
  const char* const expected[][2] = {
      {"1", "     5.00"}, {"2", "     5.00"}, {"1", "     7.00"}, {"2", "     7.00"}};
  for (int i = 0; i < 4; ++i) {
    if (i) v.key(Key::Right);
    EXPECT_EQ(v.m.frameText(6, 4, 4), std::string("St ") + expected[i][0]);
    EXPECT_EQ(station(v.m), expected[i][1]);
  }
  // The forward pass ended on reading 3, so the first Left shows reading 2.
  for (int i = 2; i >= 0; --i) {
    v.key(Key::Left);
    EXPECT_EQ(station(v.m), expected[i][1]) << i;
  }
}

TEST(FileViewer, FilesItCannotShowInFull) {
  // Must name a model other than the build's own, so the VX95 build gets a different one.
  const std::string other =
      thisModel().id == ModelId::VX95 ? "VX42MK2 V126GRD0000  \n" : "VX95    V126GRD0000  \n";
  struct Case {
    const char* what;
    std::string content;
    const char* message;  // the first box line, at its row
    int row;
  };
  const std::string body = line("L", 0, 1) + reading('T', -1);
  const Case cases[] = {
      {"another model's file", other + body, "    File Not From   ", 12},
      {"an empty file", "", "  No more readings  ", 13},
      {"headers only", header() + line("L", 0, 1), "  No more readings  ", 13},
      {"header digits that are not digits",
       rec(std::string(thisModel().identification) + "GRDx?9*") + rec("H") + body, nullptr, 0},
      {"mode 9", header(0, 0, 9, 0) + body, nullptr, 0},
      {"a cut last record", header() + body + reading('T', -2).substr(0, 9), nullptr, 0},
      {"a damaged line header",
       header() + rec("Lx") + reading('T', -3) + rec("\x01\x02\x07") + body, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewRig v(c.content);
    // A file with a message never reaches the viewer and returns to the list after one key. The
    // rest must open and stand up to moves past both ends.
    if (c.message) {
      ASSERT_TRUE(v.m.waitForFrameRow(c.row, c.message));
      v.key(Key::Enter);
    } else {
      ASSERT_TRUE(v.m.waitForText(" View File Menu "));
      for (int k : {Key::Right, Key::Right, Key::Right, Key::Left, Key::Left, Key::Down, Key::Up}) {
        v.key(k);
        // Closes a boundary box if the key brought one up; without a box Enter changes nothing, so
        // it can follow each key.
        v.key(Key::Enter);
      }
      v.key(Key::F2);
    }
    ASSERT_TRUE(v.m.waitForText(" View Files "));
  }
}

}  // namespace
