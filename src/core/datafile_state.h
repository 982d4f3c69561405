// The current data file and its writing state.
#pragma once
#include <cstdint>
#include <cstring>

#include "platform/machine/files.h"

struct DataFileState {
  char datafile[14] = "NONE";  // "NONE" while there is no data file
  pc::FILE* fileptr = nullptr;
  int16_t iback = 0;            // records since the file was last reopened
  int16_t gpsster = -1;         // GPS placement state
  long gpsplace = 0;            // where the last kept GPS group starts
  long gpsend = -1;             // where the last GPS group written ends (-1: none yet)
  int16_t recordgps = 0;        // GPS groups stored in this run
  char directcurrent[80] = "";  // working directory, read at start-up
};
extern DataFileState dat;

// No data file is current: the name is "NONE" (a created file's name always
// has its extension, so a line named North still names a file).
inline bool noDataFile() {
  return std::strcmp(dat.datafile, "NONE") == 0;
}
