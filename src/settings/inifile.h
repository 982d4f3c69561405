// The logger settings file: one value per line, in the working directory.
#pragma once

// what 0 reads the file into the settings; any other value writes it.
void inifile(int what);
// The file name for this build ("VX57.INI", ...).
const char* iniFileName();
