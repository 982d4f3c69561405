// All of the logger's shared state, and the reset that gives a clean start.
#pragma once
#include "acquisition/logging_state.h"
#include "acquisition/reading.h"
#include "datafile/datafile_state.h"
#include "screen/geometry.h"
#include "settings/logger_settings.h"
#include "settings/survey_setup.h"

void resetState();
