// Build settings of the VX95pro edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX95;
extern const int16_t allegro = 0;
extern const char editionName[] = "VX95pro";
