// Build settings of the VX42pro edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX42MK2;
extern const int16_t allegro = 0;
extern const char editionName[] = "VX42pro";
