// The survey setup: how a survey is walked and logged. Setup 0 is the
// current one; 1 to 10 are presets.
#pragma once
#include <cstdint>

struct SurveySetup {
  int16_t instrumentMode = 0;     // 0 Auto, 1 Wheel, 2 Manual (a run changes it for a while)
  int16_t instrumentModeSav = 0;  // the configured mode
  int16_t component = 2;
  int16_t dipole = 0;
  float wheelInc = 0.2f;          // distance per wheel tick
  float timeInc = 0.2f;           // seconds between readings in Auto mode
  int16_t sampperread = 1;        // samples averaged into one reading
  char surLine[10] = "0       ";  // line name, at most 9 characters
  float surveyLine = 0.0f;
  float lineInc = 1.0f;
  int16_t sequence = 0;  // 0 Alternate, 1 One Way
  int16_t lineDir = 3;   // 0 West, 1 South, 2 North, 3 East
  float startStation = 0.0f;
  float stationInc = 1.0f;
  float currStation = 0.0f;
};
extern SurveySetup survey;
