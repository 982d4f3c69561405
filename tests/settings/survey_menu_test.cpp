// The Survey Setup and preset menus as an operator uses them, for every
// model; the files they write, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/build.h"
#include "core/survey_setup.h"
#include "settings/survey_file.h"
#include "setup_steps.h"

namespace {

int frameRowOf(int row) {
  return 3 + row;
}

std::string value(SimMachine& m, int row, int len = 10) {
  return m.frameText(frameRowOf(row), 14, len);
}

std::string modeLabel() {
  constexpr ModelTable<const char*> kLabels({
      {ModelId::VX42MK2, "VX42 Mode:"},
      {ModelId::VX42SH, "VX42 Mode:"},
      {ModelId::VX57B, "VX57 Mode:"},
      {ModelId::VX57D, "VX57 Mode:"},
      {ModelId::VX57, "VX57 Mode:"},
      {ModelId::VX57JD, "VX57 Mode:"},
      {ModelId::VX46, "VX46 Mode:"},
      {ModelId::VX95, "VX95 Mode:"},
      {ModelId::FLO42, "VX42 Mode:"},
  });
  return kLabels[thisModel().id];
}

// A setup file as the menus write it, with the model's own component and
// dipole of setup n.
std::vector<std::string> setupLines(int n, const std::string& mode, const std::string& timeInc,
                                    const std::string& samples, const std::string& sequence) {
  const SurveySetup d = setupDefaults(n);
  return {mode,
          std::to_string(d.component),
          std::to_string(d.dipole),
          d.wheelInc == 0.2f ? "0.200000" : "0.650000",
          timeInc,
          samples,
          "0       ",
          "1.000000",
          sequence,
          "3",
          "0.000000",
          "1.000000"};
}

TEST(SurveySetup, AutoReadingsPerSecondRoundTrip) {
  SimMachine m;
  openSurveySetup(m);
  EXPECT_EQ(m.frameText(frameRowOf(0), 3, 15), modeLabel() + " Auto");
  EXPECT_EQ(m.frameText(frameRowOf(1), 3, 15), "Reading/s: 5.00");
  m.press(Key::Down);  // the editor opens by itself on the rate
  EXPECT_EQ(m.frameText(13, 6, 13), "Accept EscCan");
  m.type("4");
  m.press(Key::F1);
  ASSERT_TRUE(m.waitForText("Acquiring Data"));
  EXPECT_EQ(m.readFile(surveyFileName(0)), dosText(setupLines(0, "0", "0.250000", "1", "0")));
  EXPECT_EQ(survey.timeInc, 0.25f);

  m.press(Key::Down);
  m.press(Key::Enter);
  ASSERT_TRUE(m.waitForText("Survey Setup Menu"));
  EXPECT_EQ(value(m, 1), "4.00      ");
  // Accepted untouched, the setup is written again as it was read (the
  // line name is read as the one word "0").
  m.press(Key::F1);
  ASSERT_TRUE(m.waitForText("Acquiring Data"));
  auto lines = setupLines(0, "0", "0.250000", "1", "0");
  lines[6] = "0";
  EXPECT_EQ(m.readFile(surveyFileName(0)), dosText(lines));
}

// The mode row steps over the modes the meter can record in: Manual needs
// the trigger, which strings without a status character never carry.
TEST(SurveySetup, ModeRowOffersOnlyTheModesTheMeterRecordsIn) {
  const bool trigger = thisModel().hasStatus;
  SimMachine m;
  openSurveySetup(m);
  std::vector<std::string> right, left;
  for (int i = 0; i < 3; ++i) {
    m.press(Key::Right);
    right.push_back(value(m, 0));
  }
  for (int i = 0; i < 3; ++i) {
    m.press(Key::Left);
    left.push_back(value(m, 0));
  }
  if (trigger) {
    EXPECT_EQ(right, (std::vector<std::string>{"Wheel     ", "Manual    ", "Auto      "}));
    EXPECT_EQ(left, (std::vector<std::string>{"Manual    ", "Wheel     ", "Auto      "}));
  } else {
    EXPECT_EQ(right, (std::vector<std::string>{"Wheel     ", "Auto      ", "Wheel     "}));
    EXPECT_EQ(left, (std::vector<std::string>{"Auto      ", "Wheel     ", "Auto      "}));
  }
  m.press(Key::Esc);
  ASSERT_TRUE(m.waitForText("Acquiring Data"));
}

TEST(SurveySetup, ModesWrapAndManualSamplesStopAtOneHundred) {
  if (!thisModel().hasStatus) GTEST_SKIP() << "no Manual mode on this meter";
  SimMachine m;
  openSurveySetup(m);
  m.press(Key::Left);  // Auto wraps to Manual
  EXPECT_EQ(value(m, 0), "Manual    ");
  EXPECT_EQ(m.frameText(frameRowOf(1), 3, 14), "Samp/Rdg : 1  ");
  EXPECT_EQ(m.frameText(frameRowOf(9), 3, 15), "Stn Incr : 1.00");
  m.press(Key::Right);  // and back to Auto
  EXPECT_EQ(value(m, 0), "Auto      ");
  EXPECT_EQ(m.frameText(frameRowOf(9), 3, 19), "Stn Incr : Positive");
  m.press(Key::Right);
  EXPECT_EQ(m.frameText(frameRowOf(1), 3, 16), "Wheel Inc: 0.200");
  m.press(Key::Right);
  m.press(Key::Down);
  m.type("250");
  m.press(Key::Enter);
  EXPECT_EQ(value(m, 1, 4), "100 ");
  m.press(Key::F1);
  ASSERT_TRUE(m.waitForText("Acquiring Data"));
  EXPECT_EQ(m.readFile(surveyFileName(0)), dosText(setupLines(0, "2", "0.200000", "100", "0")));
  EXPECT_EQ(survey.instrumentModeSav, 2);
}

TEST(SurveySetup, OptionRowsWrapAndIgnoreTypedCharacters) {
  SimMachine m;
  openSurveySetup(m);
  m.press(Key::Up, 3);  // up from the mode row wraps to the last rows
  EXPECT_EQ(value(m, 7), "East      ");
  EXPECT_EQ(m.frameAttr(frameRowOf(7), 14), 0x70);
  m.press(Key::Right);
  EXPECT_EQ(value(m, 7), "West      ");
  m.press(Key::Left);
  EXPECT_EQ(value(m, 7), "East      ");
  m.type("27x");
  EXPECT_EQ(value(m, 7), "East      ");
  m.press(Key::Up);
  m.press(Key::Right);
  m.press(Key::Right);  // two options: back where it was
  EXPECT_EQ(value(m, 6), "Alternate ");
  m.press(Key::F3);  // no Save in the Survey Setup menu
  EXPECT_FALSE(m.showsText("S A V E D"));
  m.press(Key::Esc);
  ASSERT_TRUE(m.waitForText("Acquiring Data"));
  EXPECT_FALSE(m.fileExists(surveyFileName(0)));
}

TEST(SurveySetup, LeavingManualChangesWhatTheTimedModesCannotMeasure) {
  // Component and dipole shown after Manual -> Auto, by model, for a manual
  // setup of "Both" component (where the model offers it) and "Both" dipoles.
  struct Expect {
    const char* component;
    const char* dipole;
  };
  constexpr ModelTable<Expect> kByModel({
      {ModelId::VX42MK2, {"Both      ", "Vertical  "}},
      {ModelId::VX42SH, {"Both      ", "Vertical  "}},
      {ModelId::VX57B, {"Both      ", "Vertical  "}},
      {ModelId::VX57D, {"Conduct.  ", "Both      "}},
      {ModelId::VX57, {"Conduct.  ", "Vertical  "}},
      {ModelId::VX57JD, {"Conduct.  ", "Vertical  "}},
      {ModelId::VX46, {"Conduct.  ", "Ver-10 m  "}},
      {ModelId::VX95, {"Both      ", "N/A       "}},
      {ModelId::FLO42, {"Both      ", "Vertical  "}},
  });
  if (!thisModel().hasStatus) GTEST_SKIP() << "no Manual mode on this meter";
  const Expect& expected = kByModel[thisModel().id];
  SimMachine m;
  // Setup 5 is a manual setup of "Both" where the model has it.
  std::vector<std::string> file = setupLines(5, "2", "0.500000", "1", "0");
  m.writeFile(surveyFileName(0), dosText(file));
  openSurveySetup(m);
  if (thisModel().separations) {
    EXPECT_EQ(value(m, 3), "1         ");  // Manual names the separations by number
  }
  m.press(Key::Right);
  EXPECT_EQ(value(m, 2), expected.component);
  EXPECT_EQ(value(m, 3), expected.dipole);
  // The timed modes offer no "Both": Right steps within their range only.
  m.press(Key::Down, 2);
  m.press(Key::Right, 2);
  EXPECT_EQ(value(m, 2), expected.component);
  m.press(Key::F1);
  ASSERT_TRUE(m.waitForText("Acquiring Data"));
  EXPECT_EQ(survey.instrumentModeSav, 0);
}

TEST(SurveySetup, HandEditedFileShowsWithinTheMenusLimits) {
  SimMachine m;
  m.writeFile(surveyFileName(0),
              dosText({"0", "9", "9", "0.2", "1e30", "1", "A", "1", "7", "9", "1e30", "5"}));
  openSurveySetup(m);
  EXPECT_EQ(value(m, 1), "0.01      ");
  EXPECT_EQ(value(m, 6), "Alternate ");
  EXPECT_EQ(value(m, 7), "East      ");
  EXPECT_EQ(value(m, 8), "999999.00 ");
  EXPECT_EQ(value(m, 9), "Positive  ");
  m.press(Key::Esc);
}

TEST(Presets, PresetTenOpensWithItsDefaultsAndF3SavesOnlyItsFile) {
  SimMachine m;
  openPreset(m, 10);
  EXPECT_EQ(m.frameText(1, 5, 15), " Setup Menu #10");
  // A Manual preset; Auto on a meter that cannot record in Manual mode.
  const bool manual = thisModel().hasStatus;
  EXPECT_EQ(value(m, 0), manual ? "Manual    " : "Auto      ");
  EXPECT_EQ(value(m, 6), "One Way   ");
  EXPECT_EQ(m.frameText(15, 3, 20), "F1OK F2Cancel F3Save");
  const unsigned long bells = m.bells();
  m.press(Key::F3);
  EXPECT_EQ(m.frameText(12, 3, 20), " M E N U  S A V E D ");
  EXPECT_EQ(m.bells(), bells + 1);
  m.advance(800);
  EXPECT_EQ(m.frameText(12, 3, 20), std::string(20, ' '));
  EXPECT_EQ(m.readFile(surveyFileName(10)),
            dosText(setupLines(10, manual ? "2" : "0", "0.200000", "1", "1")));
  EXPECT_FALSE(m.fileExists(surveyFileName(0)));
  // Cancel goes back to the setup that was current.
  m.press(Key::F2);
  ASSERT_TRUE(m.waitForText("Acquiring Data"));
  EXPECT_FALSE(m.fileExists(surveyFileName(0)));
  EXPECT_EQ(survey.instrumentModeSav, 0);
  EXPECT_EQ(survey.sequence, 0);
}

TEST(Presets, AcceptingAPresetMakesItCurrentWithoutWritingIt) {
  SimMachine m;
  openPreset(m, 3);
  m.press(Key::Down);
  m.type("8");  // 8 readings a second
  m.press(Key::F1);
  ASSERT_TRUE(m.waitForText("Acquiring Data"));
  EXPECT_FALSE(m.fileExists(surveyFileName(3)));
  EXPECT_EQ(m.readFile(surveyFileName(0)),
            dosText({"0", std::to_string(setupDefaults(3).component),
                     std::to_string(setupDefaults(3).dipole), "0.100000", "0.125000", "1",
                     "0       ", "1.000000", "0", "3", "0.000000", "1.000000"}));
}

TEST(Presets, EscInTheListTouchesNoSetup) {
  SimMachine m;
  chooseAcquireItem(m, 2, "Preset Survey SetUps");
  EXPECT_EQ(m.frameText(3, 5, 15), "Survey Setup #1");
  EXPECT_EQ(m.frameText(12, 5, 16), "Survey Setup #10");
  m.press(Key::Esc);
  ASSERT_TRUE(m.waitForText("Acquiring Data"));
  EXPECT_FALSE(m.fileExists(surveyFileName(0)));
}

}  // namespace
