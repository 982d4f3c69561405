// Build settings of the VX42pro edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX42MK2;
extern const ComputerId editionComputer = ComputerId::Pro4000;
extern const char editionName[] = "VX42pro";
