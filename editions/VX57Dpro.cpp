// Build settings of the VX57Dpro edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX57D;
extern const int16_t allegro = 0;
extern const char editionName[] = "VX57Dpro";
