// The survey setup files SUR<model><n>.INI: setup 0 is the current one,
// 1 to 10 are presets.
#pragma once
#include <string>

#include "core/survey_setup.h"

// what 0 reads setup n into the survey globals (defaults when the file is
// missing or empty) and returns 0; any other value writes them and returns 1,
// or 0 when the file could not be created or written whole.
int readsurvey(int n, int what);
// The built-in defaults of setup n (0 to 10; any other n: those of setup 0).
SurveySetup setupDefaults(int n);
// Loads the built-in defaults of setup n (0 to 10); any other n changes nothing.
void initvalues(int n);
// The file name of setup n for this build ("SUR570.INI", ...).
std::string surveyFileName(int n);
