// The logger's shared state is a set of global objects, one per owner
// (core/logger_settings.h, core/survey_setup.h, core/logging_run.h,
// core/datafile_state.h, core/geometry.h, core/gps_state.h,
// core/plot_state.h); each screen
// includes the ones it uses. resetState() puts every one back to its
// initial values, which is all a test needs for a clean start.
#pragma once

void resetState();
