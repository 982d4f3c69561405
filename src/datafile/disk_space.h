// Free space for the data file.
#pragma once
#include <cstdint>

// Free bytes on the working directory's drive less 9900, never below 0.
int32_t diskcheck();
