// Build settings of the VX42Salg edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX42SH;
extern const int16_t allegro = 1;
extern const char editionName[] = "VX42Salg";
