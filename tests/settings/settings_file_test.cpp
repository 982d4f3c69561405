// The logger settings file: its layout by build and display type, and how a
// damaged or missing file is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/build.h"
#include "core/logger_settings.h"
#include "core/state.h"
#include "platform/machine/files.h"
#include "settings/inifile.h"
#include "sim_machine.h"

namespace {

std::string dosLines(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string s;
  for (auto& l : lines) s += l + end;
  return s;
}

std::string expectedName() {
  return thisModel().settingsFile;
}

// GPS settings that differ from the initial values everywhere, and the
// file's lines that hold them.
void setNonDefaultGps(LoggerSettings& c) {
  c.stategps = 1;
  c.portTypeGps = 1;
  c.baudgps = 4;
  c.databitgps = 0;
  c.paritygps = 2;
  c.stopbitgps = 1;
}
const std::vector<std::string> kNonDefaultGpsLines = {"1", "1", "4", "0", "2", "1"};

// The lines of a file: the first group, for the VX46 its two separation
// channels, then the rest.
std::vector<std::string> fileLines(std::vector<std::string> first,
                                   const std::vector<std::string>& separations,
                                   const std::vector<std::string>& rest) {
  if (thisModel().separations) first.insert(first.end(), separations.begin(), separations.end());
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

void expectSettings(const LoggerSettings& want) {
  EXPECT_EQ(cfg.unitType, want.unitType);
  EXPECT_EQ(cfg.portType, want.portType);
  EXPECT_EQ(cfg.audioType, want.audioType);
  EXPECT_EQ(cfg.pauseKey, want.pauseKey);
  EXPECT_EQ(cfg.displayType, want.displayType);
  EXPECT_EQ(cfg.chte, want.chte);
  EXPECT_EQ(cfg.chbl, want.chbl);
  EXPECT_EQ(cfg.chthree, want.chthree);
  EXPECT_EQ(cfg.chfour, want.chfour);
  EXPECT_EQ(cfg.chfive, want.chfive);
  EXPECT_EQ(cfg.chsix, want.chsix);
  EXPECT_EQ(cfg.rmin, want.rmin);
  EXPECT_EQ(cfg.rmax, want.rmax);
  EXPECT_EQ(cfg.stategps, want.stategps);
  EXPECT_EQ(cfg.portTypeGps, want.portTypeGps);
  EXPECT_EQ(cfg.baudgps, want.baudgps);
  EXPECT_EQ(cfg.databitgps, want.databitgps);
  EXPECT_EQ(cfg.paritygps, want.paritygps);
  EXPECT_EQ(cfg.stopbitgps, want.stopbitgps);
}

TEST(SettingsFile, NameByBuild) {
  EXPECT_EQ(iniFileName(), expectedName());
}

// What is written from memory: the text display leaves the graphic group out.
TEST(SettingsFile, WrittenByDisplayType) {
  const bool sep = thisModel().separations;
  struct Case {
    const char* what;
    std::function<void(LoggerSettings&)> set;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"text display: eleven lines",
       [](LoggerSettings& c) {
         c.unitType = c.portType = c.audioType = 1;
         c.pauseKey = 2;
         c.displayType = 0;
         c.chte = c.chbl = c.chthree = c.chfour = c.chfive = c.chsix = 0;
         c.rmin = 5;
         c.rmax = 7;
         setNonDefaultGps(c);
       },
       fileLines({"1", "1", "1", "2", "0"}, {}, kNonDefaultGpsLines)},
      {"graphic display: the channels and the range",
       [](LoggerSettings& c) {
         c.displayType = 1;
         c.chte = 0;
         c.chbl = 1;
         c.chthree = 0;
         c.chfour = 1;
         c.chfive = 0;
         c.chsix = 0;
         c.rmin = -12.5f;
         c.rmax = 250.0f;
         setNonDefaultGps(c);
       },
       fileLines({"0", "0", "0", "0", "1", "0", "1", "0", "1"}, {"0", "0"},
                 {"-12.500000", "250.000000", "1", "1", "4", "0", "2", "1"})},
  };
  EXPECT_EQ(cases[1].lines.size(), sep ? 19u : 17u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimMachine m;
    c.set(cfg);
    inifile(1);
    EXPECT_EQ(m.readFile(expectedName()), dosLines(c.lines));
  }
}

// What is read into memory: the file's values where it holds them (an index
// outside its list becomes the initial value), memory as it was after the
// point where the file ends or stops being numbers; and where it is given,
// what is written back from there.
TEST(SettingsFile, ReadIntoMemory) {
  const bool sep = thisModel().separations;
  const bool flo42 = thisModel().id == ModelId::FLO42;
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    const char* lineEnd;
    std::function<void(LoggerSettings&)> before;  // memory before the file is read
    std::function<void(LoggerSettings&)> change;  // ... and what the file changes in it
    std::vector<std::string> writtenBack;         // empty: not looked at
  };
  const auto nothing = [](LoggerSettings&) {};
  const Case cases[] = {
      {"text display: the graphic group stays as it was",
       fileLines({"1", "1", "1", "2", "0"}, {}, kNonDefaultGpsLines),
       "\r\n",
       nothing,
       [](LoggerSettings& c) {
         c.unitType = c.portType = c.audioType = 1;
         c.pauseKey = 2;
         setNonDefaultGps(c);
       },
       {}},
      {"graphic display: the channels (the separations only the VX46 stores) and the range",
       fileLines({"0", "0", "0", "0", "1", "0", "1", "0", "1"}, {"0", "0"},
                 {"-12.500000", "250.000000", "1", "1", "4", "0", "2", "1"}),
       "\r\n",
       nothing,
       [sep](LoggerSettings& c) {
         c.displayType = 1;
         c.chte = 0;
         c.chthree = 0;
         if (sep) c.chfive = c.chsix = 0;
         c.rmin = -12.5f;
         c.rmax = 250.0f;
         setNonDefaultGps(c);
       },
       {}},
      {"a file that ends after the display type keeps the rest",
       {"1", "0", "0", "1", "1"},
       "\r\n",
       [](LoggerSettings& c) {
         c.chte = 0;
         c.rmax = 40.0f;
         c.baudgps = 1;
       },
       [](LoggerSettings& c) {
         c.unitType = 1;
         c.pauseKey = 1;
         c.displayType = 1;
       },
       {}},
      {"a value that is not a number stops the reading (LF line ends read too)",
       {"1", "1", "yes", "2", "0", "1", "1", "4", "0", "2", "1"},
       "\n",
       [](LoggerSettings& c) { c.pauseKey = 1; },
       [](LoggerSettings& c) { c.unitType = c.portType = 1; },
       {}},
      // A pause key of 9 would leave no key that pauses a recording.
      {"indexes outside their lists",
       {"7", "-1", "2", "9", "0", "5", "2", "99", "-3", "3", "7"},
       "\n",
       [](LoggerSettings& c) { c.stategps = 1; },  // the file's 5 must not keep it
       [](LoggerSettings& c) { c.stategps = 0; },
       {}},
      {"a display type above 1 is Graphic; the range is brought to its least span",
       fileLines({"1", "1", "1", "2", "4", "0", "3", "1", "-1"}, {"1", "0"},
                 {"5", "5", "1", "1", "4", "0", "2", "1"}),
       "\r\n", nothing,
       [sep, flo42](LoggerSettings& c) {
         c.unitType = c.portType = c.audioType = 1;
         c.pauseKey = 2;
         c.displayType = 1;
         c.chte = 0;  // chbl 3 and chfour -1: the initial Yes
         if (sep) c.chsix = 0;
         c.rmin = 5.0f;
         c.rmax = flo42 ? 7.0f : 15.0f;
         setNonDefaultGps(c);
       },
       // The limited values, every other as it was read.
       fileLines({"1", "1", "1", "2", "1", "0", "1", "1", "1"}, {"1", "0"},
                 {"5.000000", flo42 ? "7.000000" : "15.000000", "1", "1", "4", "0", "2", "1"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimMachine m;
    m.writeFile(expectedName(), dosLines(c.lines, c.lineEnd));
    c.before(cfg);
    LoggerSettings want = cfg;
    c.change(want);
    inifile(0);
    expectSettings(want);
    if (c.writtenBack.empty()) continue;
    inifile(1);
    EXPECT_EQ(m.readFile(expectedName()), dosLines(c.writtenBack));
  }
}

// A graphic range that can be drawn is taken as the file holds it, however
// far it lies from what the New Scale dialog gives; only an empty, inverted
// or non-numeric one is mended.
TEST(SettingsFile, ADrawableRangeIsTakenAsItStands) {
  const float span = static_cast<float>(thisModel().minScaleSpan);
  struct Case {
    const char *min, *max;
    float wantMin, wantMax;
  };
  const Case cases[] = {
      {"0", "150000", 0, 150000},
      {"0", "5", 0, 5},
      {"-25000", "-20000", -25000, -20000},
      {"-1e30", "1e30", -1e30f, 1e30f},
      {"5", "5", 5, 5 + span},
      {"80", "20", 80, 80 + span},
      {"-1e39", "1e39", -9000, 99000},  // ends at a float's largest: the span is no number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.min) + ".." + c.max);
    SimMachine m;
    std::vector<std::string> lines = {"1", "1", "1", "2", "1", "1", "1", "1", "1"};
    if (thisModel().separations) lines.insert(lines.end(), {"1", "1"});
    lines.insert(lines.end(), {c.min, c.max, "0", "1", "3", "1", "0", "0"});
    m.writeFile(expectedName(), dosLines(lines));
    inifile(0);
    EXPECT_EQ(cfg.displayType, 1);
    EXPECT_EQ(cfg.rmin, c.wantMin);
    EXPECT_EQ(cfg.rmax, c.wantMax);
  }
}

TEST(SettingsFile, OnlyDecimalNumbersAreNumbers) {
  // inf, nan and hexadecimal stop the reading as any other word does; a
  // number with a point is taken by its whole part.
  const struct {
    const char* value;  // line 4, the pause key
    int pauseKey;       // 1 = kept
    int stategps;       // 1 = kept: the reading stopped
  } cases[] = {{"2", 2, 0},   {"2.9", 2, 0}, {"+2", 2, 0},  {"0x2", 1, 1},
               {"inf", 1, 1}, {"nan", 1, 1}, {"2e0", 2, 0}, {"1e30", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    SimMachine m;
    m.writeFile(expectedName(),
                dosLines({"0", "0", "0", c.value, "0", "0", "0", "3", "1", "0", "0"}));
    cfg.pauseKey = 1;
    cfg.stategps = 1;
    inifile(0);
    EXPECT_EQ(cfg.pauseKey, c.pauseKey);
    EXPECT_EQ(cfg.stategps, c.stategps);
  }
}

TEST(SettingsFile, MissingOrUnwritableFileLeavesTheSettingsInMemory) {
  SimMachine m;
  cfg.pauseKey = 2;
  cfg.displayType = 1;
  inifile(0);  // no file
  EXPECT_EQ(cfg.pauseKey, 2);
  EXPECT_EQ(cfg.displayType, 1);

  // A directory in the file's place: neither reading nor writing touches it.
  std::filesystem::create_directory(m.path(expectedName()));
  inifile(1);
  inifile(0);
  EXPECT_EQ(cfg.pauseKey, 2);
  EXPECT_TRUE(std::filesystem::is_directory(m.path(expectedName())));
  std::filesystem::remove(m.path(expectedName()));

  // A full disk: nothing is put in place, quietly, and memory is unchanged.
  pc::setDiskBudget(6);
  inifile(1);
  pc::setDiskBudget(-1);
  EXPECT_EQ(cfg.pauseKey, 2);
  EXPECT_EQ(cfg.displayType, 1);
  EXPECT_FALSE(m.fileExists(expectedName()));
}

}  // namespace
