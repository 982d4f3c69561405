// Build settings of the VX57Dalg edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX57D;
extern const int16_t allegro = 1;
extern const char editionName[] = "VX57Dalg";
