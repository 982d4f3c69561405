// Build settings of the VX57Bpro edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX57B;
extern const int16_t allegro = 0;
extern const char editionName[] = "VX57Bpro";
