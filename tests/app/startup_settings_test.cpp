// Start-up reads the settings files; the end of the program writes setup 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/build.h"
#include "core/logger_settings.h"
#include "core/survey_setup.h"
#include "settings/inifile.h"
#include "settings/survey_file.h"
#include "sim_machine.h"

namespace {

// Every line, the last included, ends in CR LF, so the comparisons with whole files are exact to
// the byte.
std::string dosLines(const std::vector<std::string>& lines) {
  std::string s;
  for (auto& l : lines) s += l + "\r\n";
  return s;
}

std::string setupZeroName() {
  return std::string("SUR") + thisModel().surveySuffix + "0.INI";
}

// Setup 0 is written as the program ends, so its file may be read only after this returns.
void endFromMainMenu(SimMachine& m) {
  ASSERT_TRUE(m.waitForText("Monitoring"));
  m.press(Key::Esc);
  ASSERT_TRUE(m.waitForEnd());
}

TEST(StartupSettings, FirstRunWritesTheDefaultsOfSetupZero) {
  SimMachine m;
  m.start();
  endFromMainMenu(m);
  // Component and dipole of setup 0.
  const SetupMeasure& measure = thisModel().setups[0];
  // Component and dipole come from the model, and the other ten lines are the same for every
  // edition. The line name "0" is padded with blanks to eight characters, and fractions carry six
  // decimals.
  EXPECT_EQ(
      m.readFile(setupZeroName()),
      dosLines({"0", std::to_string(measure.component), std::to_string(measure.dipole), "0.200000",
                "0.200000", "1", "0       ", "1.000000", "0", "3", "0.000000", "1.000000"}));
  EXPECT_FALSE(m.fileExists(iniFileName()));  // only a setup screen creates it
}

TEST(StartupSettings, FilesPresentAtStartUpAreReadAndSetupZeroWrittenBack) {
  SimMachine m;
  m.writeFile(iniFileName(), dosLines({"1", "0", "0", "2", "0", "0", "0", "3", "1", "0", "0"}));
  // A manual setup with the model's own component and dipole (an Auto one
  // where the meter has no trigger for Manual mode).
  const bool manualMode = thisModel().hasStatus;
  const SurveySetup manual = setupDefaults(5);
  std::string setup =
      dosLines({manualMode ? "2" : "0", std::to_string(manual.component),
                std::to_string(manual.dipole), "0.300000", "0.500000", "4", "LINE7", "2.000000",
                "1", "0", "25.000000", manualMode ? "-0.500000" : "-1.000000"});
  m.writeFile(setupZeroName(), setup);
  m.start();
  ASSERT_TRUE(m.waitForText("Monitoring"));
  EXPECT_EQ(cfg.unitType, 1);
  EXPECT_EQ(cfg.pauseKey, 2);
  EXPECT_EQ(survey.instrumentMode, manualMode ? 2 : 0);
  EXPECT_STREQ(survey.surLine, "LINE7");
  EXPECT_EQ(survey.currStation, 25.0f);
  endFromMainMenu(m);
  EXPECT_EQ(m.readFile(setupZeroName()), setup);
}

}  // namespace
