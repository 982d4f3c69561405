// Build settings of the VX46alg edition.
#include "core/build.h"

extern const int16_t mk2 = 4;
extern const int16_t type42 = 0;
extern const int16_t jd = 0;
extern const int16_t allegro = 1;
extern const char editionName[] = "VX46alg";
