// Build settings of the VX57JDp edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX57JD;
extern const int16_t allegro = 0;
extern const char editionName[] = "VX57JDp";
