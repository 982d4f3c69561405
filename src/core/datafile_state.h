// The current data file and its writing state.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/machine/files.h"

// Records written but held in the stream (datafile/data_file.cpp): [start,
// start + bytes) of the file, the first of them held since sinceMs. A write
// or a sync the disk refused leaves refused set until the next run's file is
// opened.
struct HeldRecords {
  long start = -1;
  size_t bytes = 0;
  int64_t sinceMs = -1;
  bool refused = false;
};

struct DataFileState {
  char datafile[14] = "NONE";  // "NONE" while there is no data file
  pc::FILE* fileptr = nullptr;
  int16_t iback = 0;            // records since the file was last reopened
  int16_t gpsster = -1;         // GPS placement state
  long gpsplace = 0;            // where the last kept GPS group starts
  long gpsend = -1;             // where the last GPS group written ends (-1: none yet)
  int16_t recordgps = 0;        // GPS groups stored in this run
  char directcurrent[80] = "";  // working directory, read at start-up
  HeldRecords held;
  // Since when records have been with the operating system and not synced
  // to the disk (machine time; -1: all are on the disk).
  int64_t unsyncedSinceMs = -1;
};
extern DataFileState dat;

// No data file is current: the name is "NONE" (a created file's name always
// has its extension, so a line named North still names a file).
inline bool noDataFile() {
  return std::strcmp(dat.datafile, "NONE") == 0;
}
