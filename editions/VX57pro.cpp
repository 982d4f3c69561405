// Build settings of the VX57pro edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX57;
extern const int16_t allegro = 0;
extern const char editionName[] = "VX57pro";
