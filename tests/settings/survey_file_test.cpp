// The survey setup files: layout, defaults by setup number and model, and
// the reading rules for damaged, short and hand-edited files.
#include "settings/survey_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/build.h"
#include "core/state.h"
#include "core/survey_setup.h"
#include "platform/machine/files.h"
#include "sim_machine.h"

namespace {

// The line end follows the last line too. A Wheel mode file has none there, so tests of that mode
// compare the tail or cut it off.
std::string dosLines(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string s;
  for (auto& l : lines) s += l + end;
  return s;
}

std::string suffix() {
  return thisModel().surveySuffix;
}

// Model suffix and setup number are joined without a separator: suffix 57 and setup 10 give
// SUR5710.INI. The name is put together here rather than taken from surveyFileName, so that the
// two can be compared.
std::string fileOf(int n) {
  return "SUR" + suffix() + std::to_string(n) + ".INI";
}

// Manual mode records at the trigger: only a meter whose strings carry a
// status character has it. Elsewhere a Manual setup runs in Auto mode.
bool manualOffered() {
  return thisModel().hasStatus;
}
// The mode to expect after reading a setup that asks for mode 2, whether it comes from a file or
// from the defaults.
int manualOrAuto() {
  return manualOffered() ? 2 : 0;
}

// Component and dipole defaults of setup n for this model.
struct Pair {
  int component, dipole;
};
// Setups 0 to 10 of each model.
constexpr ModelTable<std::array<Pair, 11>> kMeasureDefaults({
    {ModelId::VX42MK2,
     {{{0, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 1}, {0, 2}, {0, 0}, {0, 1}, {0, 0}, {0, 1}, {1, 0}}}},
    {ModelId::VX42SH,
     {{{0, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 1}, {0, 2}, {0, 0}, {0, 1}, {0, 0}, {0, 1}, {1, 0}}}},
    {ModelId::VX57B,
     {{{0, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 1}, {0, 2}, {0, 0}, {0, 1}, {0, 0}, {0, 1}, {0, 0}}}},
    {ModelId::VX57D,
     {{{2, 2}, {2, 2}, {1, 2}, {2, 2}, {1, 2}, {0, 2}, {0, 2}, {0, 2}, {2, 2}, {2, 2}, {1, 2}}}},
    {ModelId::VX57,
     {{{2, 0}, {2, 0}, {2, 1}, {2, 0}, {2, 1}, {0, 2}, {0, 0}, {0, 1}, {2, 0}, {2, 1}, {1, 0}}}},
    {ModelId::VX57JD,
     {{{2, 0}, {2, 0}, {2, 1}, {2, 0}, {2, 1}, {0, 2}, {0, 0}, {0, 1}, {2, 0}, {2, 1}, {1, 0}}}},
    {ModelId::VX46,
     {{{2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}}}},
    {ModelId::VX95,
     {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
    {ModelId::FLO42,
     {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
});
// Valid for n from 0 to 10 only, since the array index is not checked.
Pair measureDefaults(int n) {
  return kMeasureDefaults[thisModel().id][static_cast<size_t>(n)];
}

// The file of setup 0's defaults as this build writes it.
std::string defaultSetup0File() {
  Pair p = measureDefaults(0);
  // The order of the twelve lines: mode, component, dipole, wheel increment, time increment,
  // samples per reading, line name, line increment, sequence, line direction, start station,
  // station increment. The wheel increment comes before the time increment. Floats have six
  // decimals, and the default name is padded to eight characters.
  return dosLines({"0", std::to_string(p.component), std::to_string(p.dipole), "0.200000",
                   "0.200000", "1", "0       ", "1.000000", "0", "3", "0.000000", "1.000000"});
}

TEST(SurveyFile, NamesByBuild) {
  EXPECT_EQ(surveyFileName(0), fileOf(0));
  EXPECT_EQ(surveyFileName(10), fileOf(10));
  if (thisModel().id == ModelId::VX57) {
    // One name is spelled out in full, so a mistake shared by fileOf and surveyFileName would
    // still show.
    EXPECT_EQ(surveyFileName(10), "SUR5710.INI");
  }
}

TEST(SurveyFile, DefaultsOfEverySetupNumber) {
  // A mode of 2 in these rows is what the setup asks for; the test turns it into what the meter
  // can do. Component and dipole are missing here because they depend on the model and come from
  // measureDefaults.
  struct Row {
    int mode;
    float timeInc, wheelInc;
    int sequence;
  };
  const Row rows[11] = {{0, 0.2f, 0.2f, 0},  {0, 0.2f, 0.2f, 0},  {0, 0.2f, 0.65f, 0},
                        {0, 0.5f, 0.1f, 0},  {0, 0.5f, 0.32f, 0}, {2, 0.5f, 0.2f, 0},
                        {2, 0.25f, 0.2f, 0}, {2, 0.2f, 0.2f, 0},  {2, 0.125f, 0.2f, 0},
                        {2, 0.2f, 0.2f, 0},  {2, 0.2f, 0.2f, 1}};
  SimMachine m;
  for (int n = 0; n <= 10; ++n) {
    SCOPED_TRACE("setup " + std::to_string(n));
    // Start from values that no default has.
    survey.instrumentMode = survey.instrumentModeSav = 1;
    survey.component = survey.dipole = survey.sequence = survey.lineDir = survey.sampperread = 9;
    survey.timeInc = survey.wheelInc = survey.lineInc = survey.startStation = survey.stationInc = 9;
    survey.currStation = survey.surveyLine = 9;
    std::strcpy(survey.surLine, "X");
    // Reading returns 0 with a file as well, so the result does not tell whether one was found.
    // Only the fields below show that the defaults were applied.
    EXPECT_EQ(readsurvey(n, 0), 0);  // no file: the defaults of n
    // Setups 5 to 10 ask for Manual mode. Setup 5 therefore gives 2 on a meter with a status
    // character and 0 on one without, and the configured mode must agree with the running one.
    const int mode = rows[n].mode == 2 ? manualOrAuto() : rows[n].mode;
    EXPECT_EQ(survey.instrumentMode, mode);
    EXPECT_EQ(survey.instrumentModeSav, mode);
    EXPECT_EQ(survey.timeInc, rows[n].timeInc);
    EXPECT_EQ(survey.wheelInc, rows[n].wheelInc);
    EXPECT_EQ(survey.sequence, rows[n].sequence);
    EXPECT_EQ(survey.component, measureDefaults(n).component);
    EXPECT_EQ(survey.dipole, measureDefaults(n).dipole);
    EXPECT_EQ(survey.sampperread, 1);
    EXPECT_STREQ(survey.surLine, "0       ");
    EXPECT_EQ(survey.surveyLine, 0.0f);
    EXPECT_EQ(survey.lineInc, 1.0f);
    EXPECT_EQ(survey.lineDir, 3);
    EXPECT_EQ(survey.startStation, 0.0f);
    EXPECT_EQ(survey.stationInc, 1.0f);
    EXPECT_EQ(survey.currStation, 0.0f);
  }
  EXPECT_FALSE(m.fileExists(fileOf(0)));  // defaults are not written by reading
}

// 11 and -1 lie just outside the setups that have defaults. The first goes through a reading
// without a file, the second calls initvalues directly; neither may touch the survey in memory.
TEST(SurveyFile, SetupNumberWithoutDefaultsKeepsTheValues) {
  SimMachine m;
  survey.instrumentMode = 2;
  survey.timeInc = 3.0f;
  std::strcpy(survey.surLine, "L7");
  readsurvey(11, 0);
  initvalues(-1);
  EXPECT_EQ(survey.instrumentMode, 2);
  EXPECT_EQ(survey.timeInc, 3.0f);
  EXPECT_STREQ(survey.surLine, "L7");
}

// The padding goes to the file but does not survive the reading, so a default name of eight
// characters returns as one. Code that compares names after a reading has to expect the short
// form.
TEST(SurveyFile, DefaultsRoundTripWithTheBlanksOfTheLineName) {
  SimMachine m;
  readsurvey(0, 0);
  EXPECT_EQ(readsurvey(0, 1), 1);
  EXPECT_EQ(m.readFile(fileOf(0)), defaultSetup0File());
  std::strcpy(survey.surLine, "X");
  readsurvey(0, 0);
  EXPECT_STREQ(survey.surLine, "0");  // read back as one word
  EXPECT_EQ(survey.lineInc, 1.0f);
  EXPECT_EQ(survey.lineDir, 3);
  EXPECT_EQ(survey.stationInc, 1.0f);
}

TEST(SurveyFile, ManualSetupRoundTrip) {
  if (!manualOffered()) GTEST_SKIP() << "no Manual mode on this meter";
  SimMachine m;
  // The model's component and dipole of a manual setup (VX57: "Both" of each).
  const int component = setupDefaults(5).component, dipole = setupDefaults(5).dipole;
  survey.instrumentMode = survey.instrumentModeSav = 2;
  survey.component = static_cast<int16_t>(component);
  survey.dipole = static_cast<int16_t>(dipole);
  survey.wheelInc = 0.65f;
  survey.timeInc = 0.125f;
  survey.sampperread = 12;
  std::strcpy(survey.surLine, "NORTH12");
  survey.lineInc = -2.5f;
  survey.sequence = 1;
  survey.lineDir = 2;
  survey.startStation = 100.25f;
  survey.stationInc = -0.5f;
  EXPECT_EQ(readsurvey(7, 1), 1);
  EXPECT_EQ(m.readFile(fileOf(7)), dosLines({"2", std::to_string(component), std::to_string(dipole),
                                             "0.650000", "0.125000", "12", "NORTH12", "-2.500000",
                                             "1", "2", "100.250000", "-0.500000"}));
  // The copy is taken before resetState wipes the survey, so the values compared below can only
  // have come from the file.
  SurveySetup written = survey;
  resetState();
  survey.currStation = 42.0f;
  EXPECT_EQ(readsurvey(7, 0), 0);
  EXPECT_EQ(survey.instrumentMode, 2);
  EXPECT_EQ(survey.instrumentModeSav, 2);
  EXPECT_EQ(survey.component, component);
  EXPECT_EQ(survey.dipole, dipole);
  EXPECT_EQ(survey.wheelInc, written.wheelInc);
  EXPECT_EQ(survey.timeInc, written.timeInc);
  EXPECT_EQ(survey.sampperread, 12);
  EXPECT_STREQ(survey.surLine, "NORTH12");
  EXPECT_EQ(survey.lineInc, -2.5f);
  EXPECT_EQ(survey.sequence, 1);
  EXPECT_EQ(survey.lineDir, 2);
  EXPECT_EQ(survey.startStation, 100.25f);
  EXPECT_EQ(survey.stationInc, -0.5f);
  EXPECT_EQ(survey.currStation, 42.0f);  // a preset leaves the current station
}

TEST(SurveyFile, WheelModeStoresTheDirectionOnlyWithoutALineEnd) {
  for (float inc : {-2.5f, 2.5f}) {
    SimMachine m;
    survey.instrumentMode = survey.instrumentModeSav = 1;
    survey.wheelInc = 0.2f;
    survey.stationInc = inc;
    readsurvey(0, 1);
    std::string file = m.readFile(fileOf(0));
    std::string tail = inc < 0 ? "\r\n-1.000000" : "\r\n1.000000";
    // Without this check a file shorter than the tail would make the subtraction below wrap around
    // and substr throw.
    ASSERT_GE(file.size(), tail.size());
    EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
    EXPECT_EQ(file.substr(0, 3), "1\r\n");
    survey.stationInc = 7.0f;
    readsurvey(0, 0);
    EXPECT_EQ(survey.stationInc, inc < 0 ? -0.2f : 0.2f);
  }
}

TEST(SurveyFile, LineOneHoldsTheConfiguredMode) {
  // A logging run polls on a timer (mode 0) while the configured mode is kept.
  for (int configured : {1, 2}) {
    if (configured == 2 && !manualOffered()) continue;
    SimMachine m;
    survey.instrumentModeSav = static_cast<int16_t>(configured);
    survey.instrumentMode = 0;
    survey.wheelInc = 0.5f;
    // In Wheel mode the increment has to equal the wheel increment in size to survive: -0.5 is
    // stored as -1 and becomes -1 times 0.5 again. Manual mode stores the number itself, so 2.0
    // needs no such match.
    survey.stationInc = configured == 1 ? -0.5f : 2.0f;
    readsurvey(0, 1);
    std::string file = m.readFile(fileOf(0));
    EXPECT_EQ(file.substr(0, 3), std::to_string(configured) + "\r\n");
    readsurvey(0, 0);
    EXPECT_EQ(survey.instrumentMode, configured);
    EXPECT_EQ(survey.instrumentModeSav, configured);
    // The increment comes back as it was, in the configured mode's terms.
    EXPECT_EQ(survey.stationInc, configured == 1 ? -0.5f : 2.0f);
  }
}

// Setup 0 is the current survey, so loading it moves the operator to its start station. Loading a
// preset changes the start station only: the same file gives 12.5 and leaves 99 as number 3, and
// gives 12.5 for both as number 0.
TEST(SurveyFile, OnlySetupZeroResetsTheCurrentStation) {
  SimMachine m;
  std::string file = dosLines({"0", "2", "0", "0.200000", "0.200000", "1", "A", "1.000000", "0",
                               "3", "12.500000", "1.000000"});
  m.writeFile(fileOf(0), file);
  m.writeFile(fileOf(3), file);
  survey.currStation = 99.0f;
  readsurvey(3, 0);
  EXPECT_EQ(survey.startStation, 12.5f);
  EXPECT_EQ(survey.currStation, 99.0f);
  readsurvey(0, 0);
  EXPECT_EQ(survey.currStation, 12.5f);
}

// An empty file counts as a missing one and does not leave the old values in memory. The mode in
// memory is set to 0 first so that on a meter with Manual mode the change to 2 is visible.
TEST(SurveyFile, EmptyFileGivesTheDefaultsOfItsNumber) {
  SimMachine m;
  m.writeFile(fileOf(5), "");
  survey.instrumentModeSav = 0;
  readsurvey(5, 0);
  EXPECT_EQ(survey.instrumentMode, manualOrAuto());
  EXPECT_EQ(survey.instrumentModeSav, manualOrAuto());
  EXPECT_EQ(survey.timeInc, 0.5f);
}

// Nine characters of the name are kept. The remaining JKL must be skipped with the line, otherwise
// it would be read as the line increment and stop the reading there.
TEST(SurveyFile, LongLineNameIsCutAndTheNextValuesStillRead) {
  // LF-only line ends, as from an editor on another computer.
  SimMachine m;
  m.writeFile(fileOf(0), dosLines({"2", "1", "1", "0.3", "0.4", "5", "ABCDEFGHIJKL", "2.5", "1",
                                   "0", "-3", "-1.5"},
                                  "\n"));
  readsurvey(0, 0);
  EXPECT_STREQ(survey.surLine, "ABCDEFGHI");
  EXPECT_EQ(survey.sampperread, 5);
  EXPECT_EQ(survey.lineInc, 2.5f);
  EXPECT_EQ(survey.sequence, 1);
  EXPECT_EQ(survey.lineDir, 0);
  EXPECT_EQ(survey.startStation, -3.0f);
  EXPECT_EQ(survey.stationInc, manualOffered() ? -1.5f : -1.0f);  // Auto: one station a reading
  EXPECT_EQ(survey.currStation, -3.0f);
}

TEST(SurveyFile, EmptyLineNameKeepsTheFollowingValuesInPlace) {
  // The field editor leaves an empty name when the operator clears it, and a
  // logging run pads the name with blanks.
  for (const char* name : {"", "        "}) {
    SimMachine m;
    // Manual mode is set even where the meter lacks it. The file then says 2, the reading turns it
    // into Auto, and the increment 0.5 comes back as 1, which is why the last check has two
    // results.
    survey.instrumentMode = survey.instrumentModeSav = 2;
    std::strcpy(survey.surLine, name);
    survey.lineInc = 2.0f;
    survey.sequence = 1;
    survey.lineDir = 1;
    survey.startStation = 4.0f;
    survey.stationInc = 0.5f;
    readsurvey(0, 1);
    resetState();
    readsurvey(0, 0);
    EXPECT_STREQ(survey.surLine, "");
    EXPECT_EQ(survey.lineInc, 2.0f);
    EXPECT_EQ(survey.sequence, 1);
    EXPECT_EQ(survey.lineDir, 1);
    EXPECT_EQ(survey.startStation, 4.0f);
    EXPECT_EQ(survey.stationInc, manualOffered() ? 0.5f : 1.0f);
  }
}

// Values before the stopping point are taken, those from it on stay as they were in memory. The
// limits of the mode are still applied afterwards, so even a kept station increment can change.
TEST(SurveyFile, UnreadableValueStopsTheReading) {
  struct Case {
    const char* what;
    std::string file;
    int mode;          // instrumentMode after reading
    float lineInc;     // 7 = kept
    float stationInc;  // 0.4 = kept
  };
  const Case cases[] = {
      // Not a number on line 8: it and every later value keep their values;
      // the kept increment is not taken for a tick count (-0.2), it becomes
      // one wheel increment in its own direction, as Wheel mode counts.
      {"not a number",
       dosLines({"1", "2", "0", "0.5", "0.2", "1", "L", "abc", "1", "2", "5", "-1"}), 1, 7.0f,
       -0.5f},
      // Ends after line 3 (Manual mode: the kept increment stays as it is).
      {"early end", dosLines({"2", "1", "1"}), manualOrAuto(), 7.0f,
       manualOffered() ? -0.4f : -1.0f},
      {"complete, LF only",
       dosLines({"1", "2", "0", "0.5", "0.2", "1", "L", "3", "1", "2", "5", "-1"}, "\n"), 1, 3.0f,
       -0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SimMachine m;
    m.writeFile(fileOf(0), c.file);
    // These are the values a stopped reading leaves behind. The file values differ from them, so
    // each check can tell a kept value from one that was read.
    survey.lineInc = 7.0f;
    survey.sequence = 0;
    survey.stationInc = -0.4f;
    survey.timeInc = 9.0f;
    readsurvey(0, 0);
    EXPECT_EQ(survey.instrumentMode, c.mode);
    EXPECT_EQ(survey.instrumentModeSav, c.mode);
    EXPECT_EQ(survey.lineInc, c.lineInc);
    EXPECT_EQ(survey.stationInc, c.stationInc);
    // The sequence stands one line after the line increment. If that was kept at 7 the reading had
    // already stopped and the sequence stays 0; otherwise the file's 1 arrives.
    EXPECT_EQ(survey.sequence, c.lineInc == 7.0f ? 0 : 1);
  }
}

// The result of a write is 1 only when the file is in place. A directory under its name and a disk
// that takes ten bytes must both give 0, and the last write shows that the failures leave nothing
// behind that blocks a later one.
TEST(SurveyFile, FailedWriteIsNotReportedAsWritten) {
  SimMachine m;
  std::filesystem::create_directory(m.path(fileOf(0)));
  EXPECT_EQ(readsurvey(0, 1), 0);
  std::filesystem::remove(m.path(fileOf(0)));

  pc::setDiskBudget(10);
  EXPECT_EQ(readsurvey(0, 1), 0);
  pc::setDiskBudget(-1);
  EXPECT_EQ(readsurvey(0, 1), 1);
  EXPECT_EQ(m.readFile(fileOf(0)).substr(0, 3), "0\r\n");
}

}  // namespace

namespace {

// Setup lines of a sound file, in the mode given; edits replace lines (0-based).
std::string setupFile(const std::string& mode,
                      const std::vector<std::pair<size_t, std::string>>& edits) {
  const SurveySetup d = setupDefaults(0);  // a component and dipole every mode offers
  std::vector<std::string> lines = {mode,
                                    std::to_string(d.component),
                                    std::to_string(d.dipole),
                                    "0.500000",
                                    "0.250000",
                                    "4",
                                    "L1",
                                    "1.000000",
                                    "0",
                                    "1",
                                    "10.000000",
                                    "1.000000"};
  for (auto& [at, text] : edits) lines[at] = text;
  return dosLines(lines);
}

// Three outcomes are told apart. A word that is no decimal number stops the reading, a number too
// large or too small goes to the nearest limit, and one that makes no sense, such as a zero
// increment or an index outside its list, becomes the default.
TEST(SurveyFile, HandEditedValuesComeWithinTheMenusLimits) {
  struct Case {
    const char* what;
    std::string mode;
    std::vector<std::pair<size_t, std::string>> edits;
    std::function<void()> check;
  };
  const Case cases[] = {
      // The wait for the next reading never ends with these: they stop the reading.
      {"time increment nan",
       "0",
       {{4, "nan"}},
       [] {
         EXPECT_EQ(survey.timeInc, 3.0f);
         EXPECT_EQ(survey.sampperread, 9);
       }},
      {"time increment inf", "0", {{4, "inf"}}, [] { EXPECT_EQ(survey.timeInc, 3.0f); }},
      {"time increment 1e30", "0", {{4, "1e30"}}, [] { EXPECT_EQ(survey.timeInc, 100.0f); }},
      {"time increment 0", "0", {{4, "0"}}, [] { EXPECT_EQ(survey.timeInc, 0.2f); }},
      {"time increment -1", "0", {{4, "-1"}}, [] { EXPECT_EQ(survey.timeInc, 0.2f); }},
      {"time increment 0.001", "0", {{4, "0.001"}}, [] { EXPECT_EQ(survey.timeInc, 0.01f); }},
      {"32767 samples", "2", {{5, "32767"}}, [] { EXPECT_EQ(survey.sampperread, 100); }},
      {"70000 samples", "2", {{5, "70000"}}, [] { EXPECT_EQ(survey.sampperread, 100); }},
      {"no samples", "2", {{5, "0"}}, [] { EXPECT_EQ(survey.sampperread, 1); }},
      {"mode 7",
       "7",
       {},
       [] {
         EXPECT_EQ(survey.instrumentMode, 0);
         EXPECT_EQ(survey.instrumentModeSav, 0);
       }},
      {"wheel increment 0",
       "1",
       {{3, "0"}},
       [] {
         // The wheel increment has to be mended before the station increment is worked out from
         // it: the sign on the last line times 0.2 gives 0.2, where the file's own 0 would give a
         // station that never moves.
         EXPECT_EQ(survey.wheelInc, 0.2f);
         EXPECT_EQ(survey.stationInc, 0.2f);
       }},
      {"two ticks a station", "1", {{11, "2.000000"}}, [] { EXPECT_EQ(survey.stationInc, 0.5f); }},
      {"line increment 0", "0", {{7, "0"}}, [] { EXPECT_EQ(survey.lineInc, 1.0f); }},
      {"line increment -1e30", "0", {{7, "-1e30"}}, [] { EXPECT_EQ(survey.lineInc, -999999.0f); }},
      {"start station 1e30",
       "0",
       {{10, "1e30"}},
       [] {
         // The current station is copied from the start station after limiting, so the two agree
         // and neither holds 1e30.
         EXPECT_EQ(survey.startStation, 999999.0f);
         EXPECT_EQ(survey.currStation, 999999.0f);
       }},
      {"Auto increment 0.5", "0", {{11, "0.5"}}, [] { EXPECT_EQ(survey.stationInc, 1.0f); }},
      {"Auto increment -3", "0", {{11, "-3"}}, [] { EXPECT_EQ(survey.stationInc, -1.0f); }},
      {"Manual increment 0", "2", {{11, "0"}}, [] { EXPECT_EQ(survey.stationInc, 1.0f); }},
      {"Manual increment 1e30",
       "2",
       {{11, "1e30"}},
       [] { EXPECT_EQ(survey.stationInc, manualOffered() ? 999999.0f : 1.0f); }},
      {"sequence and direction outside their lists",
       "0",
       {{8, "5"}, {9, "-2"}},
       [] {
         EXPECT_EQ(survey.sequence, 0);
         EXPECT_EQ(survey.lineDir, 3);
       }},
      {"component and dipole outside their lists",
       "0",
       {{1, "9"}, {2, "-1"}},
       [] {
         EXPECT_EQ(survey.component, setupDefaults(0).component);
         EXPECT_EQ(survey.dipole, setupDefaults(0).dipole);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SimMachine m;
    m.writeFile(fileOf(0), setupFile(c.mode, c.edits));
    survey.timeInc = 3.0f;
    survey.sampperread = 9;
    readsurvey(0, 0);
    c.check();
  }
}

// Reading and writing a file with values inside the limits must not change a byte, in any mode the
// meter offers. This depends on the six decimals in setupFile matching those the program writes.
TEST(SurveyFile, SoundSetupIsWrittenBackByteForByte) {
  for (const char* mode : {"0", "1", "2"}) {
    if (std::string(mode) == "2" && !manualOffered()) continue;
    SimMachine m;
    std::string file = setupFile(mode, {});
    // Drops the final two bytes, the CR and LF, because Wheel mode writes its last line without
    // them.
    if (std::string(mode) == "1") file.resize(file.size() - 2);  // no line end after the sign
    m.writeFile(fileOf(4), file);
    readsurvey(4, 0);
    readsurvey(4, 1);
    EXPECT_EQ(m.readFile(fileOf(4)), file) << "mode " << mode;
  }
}

// A setup in Manual mode, read on a meter that cannot record in it (its
// strings carry no trigger), runs in Auto mode; everything else in the file
// is taken as it stands, and the file itself is left alone until the setup
// is written.
TEST(SurveyFile, ManualSetupOfAMeterWithoutTriggerRunsInAuto) {
  if (manualOffered()) GTEST_SKIP() << "this meter records in Manual mode";
  SimMachine m;
  const std::string file = setupFile("2", {{5, "7"}, {11, "1.000000"}});
  m.writeFile(fileOf(0), file);
  readsurvey(0, 0);
  EXPECT_EQ(survey.instrumentMode, 0);
  EXPECT_EQ(survey.instrumentModeSav, 0);
  EXPECT_EQ(survey.sampperread, 7);
  EXPECT_EQ(survey.timeInc, 0.25f);
  EXPECT_EQ(survey.wheelInc, 0.5f);
  EXPECT_STREQ(survey.surLine, "L1");
  EXPECT_EQ(survey.startStation, 10.0f);
  EXPECT_EQ(survey.stationInc, 1.0f);
  // The change to Auto lives in memory only until the setup is written.
  EXPECT_EQ(m.readFile(fileOf(0)), file);
  readsurvey(0, 1);
  // The mode is a single character, so replacing the first byte is enough to build the expected
  // file.
  EXPECT_EQ(m.readFile(fileOf(0)), "0" + file.substr(1));  // only the mode differs
}

}  // namespace
