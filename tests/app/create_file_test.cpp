// The Create File Menu as the operator meets it on 5 March at 09:40.
#include "app/create_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/build.h"
#include "core/datafile_state.h"
#include "sim_machine.h"

namespace {

// The build's extension without its leading blank: ".R57", ...
std::string extension() {
  return std::string(".") + thisModel().dataExtension;
}

// "030509" is 5 March, hour 09. The letter tells files of the same hour apart, so 'A' with
// extension ".R57" gives "030509A.R57".
std::string proposal(char letter) {
  return std::string("030509") + letter + extension();
}

// The directory is copied into a string that the lambda holds by value, so the program does not
// depend on the caller's pointer. It is set before setfilename, whose screen shows it.
void runDialog(SimMachine& m, const char* directory = "") {
  std::string dir = directory;
  m.start([dir] {
    std::snprintf(dat.directcurrent, sizeof dat.directcurrent, "%s", dir.c_str());
    setfilename();
  });
}

TEST(CreateFile, ProposesDateAndHourAndCreatesTheFileEmpty) {
  SimMachine m;
  runDialog(m);
  ASSERT_TRUE(m.waitForFrameRow(6, proposal('A')));
  EXPECT_EQ(m.frameText(1, 4, 18), " Create File Menu ");
  EXPECT_EQ(m.frameText(6, 4, 7), "File : ");
  EXPECT_EQ(m.frameText(6, 11, 11), proposal('A'));
  // Attribute 7 is normal video and 0x70 reverse. The key names F1 and F2 stand out in reverse,
  // while their labels, from column 4 on, are normal.
  EXPECT_EQ(m.frameAttr(6, 11), 7);
  EXPECT_EQ(m.frameText(10, 2, 21), "F1CreateFile F2Cancel");
  EXPECT_EQ(m.frameAttr(10, 2), 0x70);
  EXPECT_EQ(m.frameAttr(10, 4), 7);
  EXPECT_EQ(m.frameText(11, 7, 11), "F3Overwrite");
  m.press(Key::F1);
  ASSERT_TRUE(m.waitForFrameRow(7, "FILE CREATED"));
  EXPECT_EQ(m.frameText(7, 7, 12), "FILE CREATED");
  ASSERT_TRUE(m.waitForEnd());
  EXPECT_EQ(std::string(dat.datafile), proposal('A'));
  ASSERT_TRUE(m.fileExists(proposal('A')));
  EXPECT_EQ(m.readFile(proposal('A')), "");
}

// A file with data pushes the proposal on to 'B', while an empty 'A' is offered again. The last
// check holds in both cases: whatever 'A' contained is still there afterwards.
TEST(CreateFile, ProposalSkipsNamesWithDataAndReusesEmptyOnes) {
  struct Case {
    const char* aContent;
    char expected;
  } cases[] = {{"data", 'B'}, {"", 'A'}};
  for (const auto& c : cases) {
    SimMachine m;
    m.writeFile(proposal('A'), c.aContent);
    runDialog(m);
    ASSERT_TRUE(m.waitForFrameRow(6, proposal(c.expected)));
    m.press(Key::F1);
    ASSERT_TRUE(m.waitForEnd());
    EXPECT_EQ(std::string(dat.datafile), proposal(c.expected));
    EXPECT_EQ(m.readFile(proposal(c.expected)), "");
    EXPECT_EQ(m.readFile(proposal('A')), c.aContent);
  }
}

TEST(CreateFile, AllLettersTakenGoesStraightToNameEntry) {
  SimMachine m;
  // With all 26 letters holding data there is nothing left to propose, so the name entry appears
  // without F3 being pressed.
  for (char l = 'A'; l <= 'Z'; ++l) m.writeFile(proposal(l), "data");
  runDialog(m);
  ASSERT_TRUE(m.waitForFrameRow(10, " type file name and "));
  EXPECT_EQ(m.frameText(11, 3, 20), "press <ENTER> to end");
  EXPECT_EQ(m.frameText(13, 3, 20), "  program will add  ");
  EXPECT_EQ(m.frameText(14, 3, 20), std::string(" extension name ") + extension().substr(1) + " ");
  // The brackets stand at columns 11 and 20, around the eight name cells at columns 12 to 19.
  EXPECT_EQ(m.frameText(6, 11, 10), ">        <");
  EXPECT_EQ(m.frameAttr(6, 11), 0x70);
  m.type("N1");
  m.press(Key::Enter);
  m.press(Key::F1);
  ASSERT_TRUE(m.waitForEnd());
  // The name in memory keeps a blank before the dot, and the file on disk does not: "N1 .R57"
  // against "N1.R57".
  EXPECT_EQ(std::string(dat.datafile), "N1 " + extension());
  EXPECT_TRUE(m.fileExists("N1" + extension()));
}

TEST(CreateFile, TypedNameThatHoldsDataIsRefused) {
  SimMachine m;
  m.writeFile("ABC" + extension(), "data");
  runDialog(m);
  ASSERT_TRUE(m.waitForFrameRow(6, proposal('A')));
  m.press(Key::F3);
  m.type("ABC");
  m.press(Key::Enter);
  // Eight characters of name plus four blanks make 12, enough to wipe what is left of the 10 wide
  // entry field and its closing bracket.
  EXPECT_EQ(m.frameText(6, 11, 12), "ABC " + extension() + "    ");
  EXPECT_EQ(m.frameText(10, 2, 21), "F1CreateFile F2Cancel");
  // Counted just before F1, so the one extra bell belongs to the refusal. Enter accepted the name
  // without complaint; the clash with the existing file is found at F1.
  unsigned long bells = m.bells();
  m.press(Key::F1);
  ASSERT_TRUE(m.waitForFrameRow(12, " File already exists"));
  EXPECT_EQ(m.frameText(13, 3, 20), "   Enter new name   ");
  EXPECT_EQ(m.frameText(14, 3, 20), "   press any key    ");
  EXPECT_EQ(m.frameAttr(12, 3), 0x70);
  EXPECT_EQ(m.bells(), bells + 1);
  // This key just dismisses the message. It must not land in the new name, which the end of the
  // test shows to be "NEW".
  m.press('x');
  ASSERT_TRUE(m.waitForFrameRow(10, " type file name and "));
  // The message has to be gone across the whole inside of the frame, columns 2 to 23.
  EXPECT_EQ(m.frameText(12, 2, 22), std::string(22, ' '));
  m.type("NEW");
  m.press(Key::Enter);
  m.press(Key::F1);
  ASSERT_TRUE(m.waitForEnd());
  EXPECT_EQ(std::string(dat.datafile), "NEW " + extension());
  EXPECT_EQ(m.readFile("ABC" + extension()), "data");
  EXPECT_TRUE(m.fileExists("NEW" + extension()));
}

// Eight characters is the most; the file on disk has no blank before the dot.
TEST(CreateFile, EightCharacterNameWithBeepsOnRefusedKeys) {
  SimMachine m;
  runDialog(m);
  ASSERT_TRUE(m.waitForFrameRow(6, proposal('A')));
  m.press(Key::F3);
  unsigned long bells = m.bells();
  m.press(Key::Backspace);  // nothing to erase
  m.press(Key::Enter);      // nothing typed
  m.press(Key::F5);         // ignored
  m.type("-.");             // ignored
  // Backspace on an empty field and Enter without a name ring once each, which makes the two. F5,
  // '-' and '.' are dropped silently.
  EXPECT_EQ(m.bells(), bells + 2);
  m.type("abcDEF12");
  EXPECT_EQ(m.frameText(6, 11, 10), ">abcDEF12<");
  EXPECT_EQ(m.frameAttr(6, 12), 7);
  m.type("9");  // a ninth character
  EXPECT_EQ(m.bells(), bells + 3);
  m.press(Key::Backspace);
  EXPECT_EQ(m.frameText(6, 11, 10), ">abcDEF1 <");
  // Column 19 is the eighth cell. Erased, it goes back to the reverse video of an empty cell,
  // while typed cells are normal.
  EXPECT_EQ(m.frameAttr(6, 19), 0x70);
  m.type("Z");
  m.press(Key::Enter);
  m.press(Key::F1);
  ASSERT_TRUE(m.waitForEnd());
  EXPECT_EQ(std::string(dat.datafile), "ABCDEF1Z " + extension());  // stored in upper case
  // 8 characters of name, the blank, the dot and a three-letter extension make 13.
  EXPECT_EQ(std::strlen(dat.datafile), 13u);
  EXPECT_TRUE(m.fileExists("ABCDEF1Z" + extension()));
  EXPECT_FALSE(m.fileExists("abcDEF1Z " + extension()));
  EXPECT_FALSE(m.fileExists("abcDEF1Z" + extension()));
}

TEST(CreateFile, CancelLeavesEverythingAsItWas) {
  SimMachine m;
  runDialog(m);
  ASSERT_TRUE(m.waitForFrameRow(6, proposal('A')));
  // Enter must not accept the proposal; creating the file takes F1.
  m.press(Key::Enter);  // plain keys do nothing
  m.press(Key::F2);
  ASSERT_TRUE(m.waitForEnd());
  EXPECT_EQ(std::string(dat.datafile), "NONE");
  // The empty directory also shows that proposing a name leaves no file behind.
  EXPECT_TRUE(std::filesystem::is_empty(m.dir()));
}

TEST(CreateFile, CurrentDirectoryShownOnlyWhenShort) {
  struct Case {
    const char* dir;
    bool shown;
  } cases[] = {{"C:\\SURVEY", true}, {"C:\\SURVEYS\\2026\\MARCH\\A", false}};  // 9 and 23
  // The inside of the frame is 22 columns wide. Nine characters fit and start at column (23 - 9) /
  // 2 + 1 = 8; 23 do not fit, and then the heading is left out along with the path.
  for (const auto& c : cases) {
    SimMachine m;
    runDialog(m, c.dir);
    ASSERT_TRUE(m.waitForFrameRow(6, proposal('A')));
    int len = static_cast<int>(std::strlen(c.dir));
    if (c.shown) {
      EXPECT_EQ(m.frameText(3, 5, 17), "Current Directory");
      EXPECT_EQ(m.frameText(4, (23 - len) / 2 + 1, len), c.dir);
    } else {
      EXPECT_FALSE(m.showsText("Current Directory"));
      EXPECT_EQ(m.frameText(4, 2, 22), std::string(22, ' '));
    }
  }
}

// A directory in the way: the name cannot be created, and the data file of
// before stays the current one.
TEST(CreateFile, CannotCreateKeepsThePreviousDataFile) {
  SimMachine m;
  // The directory does not count as a file with data, so 'A' is still proposed and the failure
  // shows only at F1.
  std::filesystem::create_directory(m.path(proposal('A')));
  m.start([] {
    std::strcpy(dat.datafile, "NONE");
    setfilename();
  });
  ASSERT_TRUE(m.waitForFrameRow(6, proposal('A')));
  m.press(Key::F1);
  ASSERT_TRUE(m.waitForFrameRow(7, "CANNOT CREATE"));
  EXPECT_EQ(m.frameText(7, 2, 13), "CANNOT CREATE");
  EXPECT_EQ(m.frameAttr(7, 2), 0x70);
  // Taken once the message is on the screen, so the operator has at least a full second to read it
  // before the dialog ends by itself.
  int64_t shown = m.now();
  ASSERT_TRUE(m.waitForEnd(5000));
  EXPECT_GE(m.now() - shown, 1000);
  EXPECT_EQ(std::string(dat.datafile), "NONE");
  // The failed attempt must not leave a file pointer behind.
  EXPECT_EQ(dat.fileptr, nullptr);
}

// From the main menu: Acquiring Data, Create File; the Acquire Data menu then
// shows the new file.
TEST(CreateFile, FromTheAcquireDataMenu) {
  SimMachine m;
  m.start();
  ASSERT_TRUE(m.waitForText("Monitoring"));
  // One step down from Monitoring is Acquiring Data, and in the menu behind it Create File is
  // already selected, so Enter alone opens it.
  m.press(Key::Down);
  m.press(Key::Enter);
  ASSERT_TRUE(m.waitForText("Create File"));
  m.press(Key::Enter);
  ASSERT_TRUE(m.waitForText(" Create File Menu "));
  ASSERT_TRUE(m.waitForFrameRow(6, proposal('A')));
  m.press(Key::F1);
  ASSERT_TRUE(m.waitForText("File: " + proposal('A')));
  EXPECT_TRUE(m.fileExists(proposal('A')));
}

}  // namespace
