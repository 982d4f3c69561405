// Build settings of the VX95pro edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX95;
extern const ComputerId editionComputer = ComputerId::Pro4000;
extern const char editionName[] = "VX95pro";
