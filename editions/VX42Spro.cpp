// Build settings of the VX42Spro edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX42SH;
extern const ComputerId editionComputer = ComputerId::Pro4000;
extern const char editionName[] = "VX42Spro";
