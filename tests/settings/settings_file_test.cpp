// The logger settings file: its layout by build and display type, and how a
// damaged or missing file is read.
#include <gtest/gtest.h>

#include <filesystem>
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

// Settings that differ from the initial values everywhere.
void setNonDefaultGps() {
  cfg.stategps = 1;
  cfg.portTypeGps = 1;
  cfg.baudgps = 4;
  cfg.databitgps = 0;
  cfg.paritygps = 2;
  cfg.stopbitgps = 1;
}

void expectInitialGraphic() {
  EXPECT_EQ(cfg.chte, 1);
  EXPECT_EQ(cfg.chbl, 1);
  EXPECT_EQ(cfg.chthree, 1);
  EXPECT_EQ(cfg.chfour, 1);
  EXPECT_EQ(cfg.chfive, 1);
  EXPECT_EQ(cfg.chsix, 1);
  EXPECT_EQ(cfg.rmin, 0.0f);
  EXPECT_EQ(cfg.rmax, 100.0f);
}

TEST(SettingsFile, NameByBuild) {
  EXPECT_EQ(iniFileName(), expectedName());
}

TEST(SettingsFile, TextDisplayWritesElevenLinesWithoutTheGraphicGroup) {
  SimMachine m;
  cfg.unitType = 1;
  cfg.portType = 1;
  cfg.audioType = 1;
  cfg.pauseKey = 2;
  cfg.displayType = 0;
  cfg.chte = cfg.chbl = cfg.chthree = cfg.chfour = cfg.chfive = cfg.chsix = 0;
  cfg.rmin = 5;
  cfg.rmax = 7;
  setNonDefaultGps();
  inifile(1);
  EXPECT_EQ(m.readFile(expectedName()),
            dosLines({"1", "1", "1", "2", "0", "1", "1", "4", "0", "2", "1"}));

  // After a restart the graphic settings are the initial ones again.
  resetState();
  inifile(0);
  EXPECT_EQ(cfg.unitType, 1);
  EXPECT_EQ(cfg.portType, 1);
  EXPECT_EQ(cfg.audioType, 1);
  EXPECT_EQ(cfg.pauseKey, 2);
  EXPECT_EQ(cfg.displayType, 0);
  expectInitialGraphic();
  EXPECT_EQ(cfg.stategps, 1);
  EXPECT_EQ(cfg.portTypeGps, 1);
  EXPECT_EQ(cfg.baudgps, 4);
  EXPECT_EQ(cfg.databitgps, 0);
  EXPECT_EQ(cfg.paritygps, 2);
  EXPECT_EQ(cfg.stopbitgps, 1);
}

TEST(SettingsFile, GraphicDisplayWritesChannelsAndRange) {
  SimMachine m;
  cfg.displayType = 1;
  cfg.chte = 0;
  cfg.chbl = 1;
  cfg.chthree = 0;
  cfg.chfour = 1;
  cfg.chfive = 0;
  cfg.chsix = 0;
  cfg.rmin = -12.5f;
  cfg.rmax = 250.0f;
  setNonDefaultGps();
  inifile(1);
  std::vector<std::string> lines = {"0", "0", "0", "0", "1", "0", "1", "0", "1"};
  if (thisModel().separations) lines.insert(lines.end(), {"0", "0"});
  lines.insert(lines.end(), {"-12.500000", "250.000000", "1", "1", "4", "0", "2", "1"});
  ASSERT_EQ(lines.size(), thisModel().separations ? 19u : 17u);
  EXPECT_EQ(m.readFile(expectedName()), dosLines(lines));

  resetState();
  inifile(0);
  EXPECT_EQ(cfg.displayType, 1);
  EXPECT_EQ(cfg.chte, 0);
  EXPECT_EQ(cfg.chbl, 1);
  EXPECT_EQ(cfg.chthree, 0);
  EXPECT_EQ(cfg.chfour, 1);
  EXPECT_EQ(cfg.chfive, thisModel().separations ? 0 : 1);  // only the VX46 stores them
  EXPECT_EQ(cfg.chsix, thisModel().separations ? 0 : 1);
  EXPECT_EQ(cfg.rmin, -12.5f);
  EXPECT_EQ(cfg.rmax, 250.0f);
  EXPECT_EQ(cfg.stategps, 1);
  EXPECT_EQ(cfg.baudgps, 4);
  EXPECT_EQ(cfg.stopbitgps, 1);
}

TEST(SettingsFile, FileEndingAfterTheDisplayTypeKeepsTheRest) {
  SimMachine m;
  m.writeFile(expectedName(), dosLines({"1", "0", "0", "1", "1"}));
  cfg.chte = 0;
  cfg.rmax = 40.0f;
  cfg.baudgps = 1;
  inifile(0);
  EXPECT_EQ(cfg.unitType, 1);
  EXPECT_EQ(cfg.pauseKey, 1);
  EXPECT_EQ(cfg.displayType, 1);
  EXPECT_EQ(cfg.chte, 0);
  EXPECT_EQ(cfg.chbl, 1);
  EXPECT_EQ(cfg.rmax, 40.0f);
  EXPECT_EQ(cfg.baudgps, 1);
  EXPECT_EQ(cfg.stategps, 0);
}

TEST(SettingsFile, ValueThatIsNotANumberStopsTheReading) {
  // LF-only line ends are read as well as CR LF.
  SimMachine m;
  m.writeFile(expectedName(),
              dosLines({"1", "1", "yes", "2", "0", "1", "1", "4", "0", "2", "1"}, "\n"));
  cfg.audioType = 0;
  cfg.pauseKey = 1;
  inifile(0);
  EXPECT_EQ(cfg.unitType, 1);
  EXPECT_EQ(cfg.portType, 1);
  EXPECT_EQ(cfg.audioType, 0);
  EXPECT_EQ(cfg.pauseKey, 1);
  EXPECT_EQ(cfg.stategps, 0);
  EXPECT_EQ(cfg.baudgps, 3);
}

TEST(SettingsFile, IndexOutsideItsListBecomesTheInitialValue) {
  // A pause key of 9 would leave no key that pauses a recording.
  SimMachine m;
  m.writeFile(expectedName(),
              dosLines({"7", "-1", "2", "9", "0", "5", "2", "99", "-3", "3", "7"}, "\n"));
  cfg.stategps = 1;  // not the initial value: the file's 5 must not keep it
  inifile(0);
  EXPECT_EQ(cfg.unitType, 0);
  EXPECT_EQ(cfg.portType, 0);
  EXPECT_EQ(cfg.audioType, 0);
  EXPECT_EQ(cfg.pauseKey, 0);
  EXPECT_EQ(cfg.displayType, 0);
  EXPECT_EQ(cfg.stategps, 0);
  EXPECT_EQ(cfg.portTypeGps, 0);
  EXPECT_EQ(cfg.baudgps, 3);
  EXPECT_EQ(cfg.databitgps, 1);
  EXPECT_EQ(cfg.paritygps, 0);
  EXPECT_EQ(cfg.stopbitgps, 0);

  // A display type above 1 was read as Graphic, with the channels and the range.
  std::vector<std::string> lines = {"1", "1", "1", "2", "4", "0", "3", "1", "-1"};
  if (thisModel().separations) lines.insert(lines.end(), {"1", "0"});
  lines.insert(lines.end(), {"5", "5", "1", "1", "4", "0", "2", "1"});
  m.writeFile(expectedName(), dosLines(lines));
  inifile(0);
  EXPECT_EQ(cfg.displayType, 1);
  EXPECT_EQ(cfg.chte, 0);
  EXPECT_EQ(cfg.chbl, 1);  // 3: the initial Yes
  EXPECT_EQ(cfg.chfour, 1);
  EXPECT_EQ(cfg.rmin, 5.0f);
  EXPECT_EQ(cfg.rmax,
            thisModel().id == ModelId::FLO42 ? 7.0f : 15.0f);  // the least span of the range
  EXPECT_EQ(cfg.baudgps, 4);
  EXPECT_EQ(cfg.stopbitgps, 1);
  // What is written back: the limited values, every other as it was read.
  inifile(1);
  lines[4] = "1";
  lines[6] = "1";
  lines[8] = "1";
  lines[thisModel().separations ? 12 : 10] =
      thisModel().id == ModelId::FLO42 ? "7.000000" : "15.000000";
  lines[thisModel().separations ? 11 : 9] = "5.000000";
  EXPECT_EQ(m.readFile(expectedName()), dosLines(lines));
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
