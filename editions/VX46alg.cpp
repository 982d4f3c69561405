// Build settings of the VX46alg edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX46;
extern const int16_t allegro = 1;
extern const char editionName[] = "VX46alg";
