/*
 * Defines the logger's shared state objects; resetState overwrites each with a default-constructed
 * value.
 */
#include "app/state.h"

ScreenGeometry geo;
LoggerSettings cfg;
SurveySetup survey;
DecodedReading rdg;
LoggingRun run;
DataFileState dat;

void resetState() {
  geo = ScreenGeometry{};
  cfg = LoggerSettings{};
  survey = SurveySetup{};
  rdg = DecodedReading{};
  run = LoggingRun{};
  dat = DataFileState{};
}
