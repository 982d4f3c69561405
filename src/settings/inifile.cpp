#include "settings/inifile.h"

const char* iniFileName() { return "VX57.INI"; }
void inifile(int) {}
