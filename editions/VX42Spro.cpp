// Build settings of the VX42Spro edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX42SH;
extern const int16_t allegro = 0;
extern const char editionName[] = "VX42Spro";
