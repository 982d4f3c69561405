// Build settings of the VX42pro edition.
#include "core/build.h"

extern const int16_t mk2 = 0;
extern const int16_t type42 = 0;
extern const int16_t jd = 0;
extern const int16_t allegro = 0;
extern const char editionName[] = "VX42pro";
