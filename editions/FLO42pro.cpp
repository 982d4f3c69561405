// Build settings of the FLO42pro edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::FLO42;
extern const int16_t allegro = 0;
extern const char editionName[] = "FLO42pro";
