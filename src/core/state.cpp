#include "core/state.h"

#include <cstdlib>

#include "core/datafile_state.h"
#include "core/geometry.h"
#include "core/gps_state.h"
#include "core/logger_settings.h"
#include "core/logging_run.h"
#include "core/plot_state.h"
#include "core/survey_setup.h"

ScreenGeometry geo;
LoggerSettings cfg;
SurveySetup survey;
LoggingRun run;
DataFileState dat;
PlotState plot;
GpsState gps;

void resetState() {
  geo = ScreenGeometry{};
  cfg = LoggerSettings{};
  survey = SurveySetup{};
  // A run that never ended (a test stopped in it) still gives its images back.
  std::free(run.bandImage);
  std::free(run.dialogImage);
  run = LoggingRun{};
  dat = DataFileState{};
  plot = PlotState{};
  gps = GpsState{};
}
