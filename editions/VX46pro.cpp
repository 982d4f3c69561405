// Build settings of the VX46pro edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX46;
extern const int16_t allegro = 0;
extern const char editionName[] = "VX46pro";
