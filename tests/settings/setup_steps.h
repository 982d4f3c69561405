// Ways into the setup menus from the main menu, as an operator takes them,
// and the texts of a settings file.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_machine.h"

inline std::string dosText(const std::vector<std::string>& lines) {
  std::string s;
  for (auto& l : lines) s += l + "\r\n";
  return s;
}

// Main menu item `item` (0-based), chosen with Down and Enter.
inline void chooseMainItem(SimMachine& m, int item, const std::string& shows) {
  m.start();
  ASSERT_TRUE(m.waitForText("Monitoring"));
  m.press(Key::Down, item);
  m.press(Key::Enter);
  ASSERT_TRUE(m.waitForText(shows));
}

inline void openLoggerSetup(SimMachine& m) {
  chooseMainItem(m, 2, "Logger Setup Menu");
}

inline void openGpsSetup(SimMachine& m) {
  chooseMainItem(m, 3, "Set Port for GPS");
}

// Acquire Data menu item `item`, from the main menu.
inline void chooseAcquireItem(SimMachine& m, int item, const std::string& shows) {
  chooseMainItem(m, 1, "Acquiring Data");
  m.press(Key::Down, item);
  m.press(Key::Enter);
  ASSERT_TRUE(m.waitForText(shows));
}

inline void openSurveySetup(SimMachine& m) {
  chooseAcquireItem(m, 1, "Survey Setup Menu");
}

inline void openPreset(SimMachine& m, int preset) {
  chooseAcquireItem(m, 2, "Preset Survey SetUps");
  m.press(Key::Down, preset - 1);
  m.press(Key::Enter);
  ASSERT_TRUE(m.waitForText("Setup Menu #" + std::to_string(preset) + " "));
}
