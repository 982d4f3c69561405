// Build settings of the VX57JDa edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX57JD;
extern const int16_t allegro = 1;
extern const char editionName[] = "VX57JDa";
