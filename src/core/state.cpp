#include "core/state.h"

#include "core/datafile_state.h"
#include "core/decoded_reading.h"
#include "core/geometry.h"
#include "core/gps_state.h"
#include "core/logger_settings.h"
#include "core/logging_run.h"
#include "core/survey_setup.h"

ScreenGeometry geo;
LoggerSettings cfg;
SurveySetup survey;
DecodedReading rdg;
LoggingRun run;
DataFileState dat;
GpsState gps;

void resetState() {
  geo = ScreenGeometry{};
  cfg = LoggerSettings{};
  survey = SurveySetup{};
  rdg = DecodedReading{};
  run = LoggingRun{};
  dat = DataFileState{};
  gps = GpsState{};
}
