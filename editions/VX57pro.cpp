// Build settings of the VX57pro edition.
#include "core/build.h"

extern const int16_t mk2 = 3;
extern const int16_t type42 = 0;
extern const int16_t jd = 0;
extern const int16_t allegro = 0;
extern const char editionName[] = "VX57pro";
