// Build settings of the FLO42alg edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::FLO42;
extern const int16_t allegro = 1;
extern const char editionName[] = "FLO42alg";
