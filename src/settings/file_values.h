// Reading and writing the one-value-a-line text files of the settings.
// A read that fails (end of file, not a number) leaves the value as it was
// and returns false, so a chain of reads joined with && stops at the first
// value that cannot be read and keeps every later value.
#pragma once
#include <cstdint>

#include "platform/files.h"

inline bool readValue(pc::FILE* f, int16_t& v) {
  int x;
  if (pc::fscanf(f, "%d", &x) != 1) return false;
  v = static_cast<int16_t>(x);  // a 16-bit value, as the files have always held
  return true;
}

inline bool readValue(pc::FILE* f, float& v) {
  return pc::fscanf(f, "%f", &v) == 1;
}

// One value and its line end; false when the write was refused.
inline bool writeLine(pc::FILE* f, int16_t v) {
  return pc::fprintf(f, "%d\n", v) >= 0;
}
inline bool writeLine(pc::FILE* f, float v) {
  return pc::fprintf(f, "%f\n", static_cast<double>(v)) >= 0;
}
