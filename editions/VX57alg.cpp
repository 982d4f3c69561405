// Build settings of the VX57alg edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX57;
extern const int16_t allegro = 1;
extern const char editionName[] = "VX57alg";
