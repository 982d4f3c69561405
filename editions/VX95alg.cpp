// Build settings of the VX95alg edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX95;
extern const int16_t allegro = 1;
extern const char editionName[] = "VX95alg";
