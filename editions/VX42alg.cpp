// Build settings of the VX42alg edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX42MK2;
extern const int16_t allegro = 1;
extern const char editionName[] = "VX42alg";
