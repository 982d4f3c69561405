#include "settings/survey_file.h"

std::string surveyFileName(int n) { return "SUR57" + std::to_string(n) + ".INI"; }
int readsurvey(int, int what) { return what ? 1 : 0; }
void initvalues(int) {}
