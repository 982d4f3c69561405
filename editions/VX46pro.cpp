// Build settings of the VX46pro edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX46;
extern const ComputerId editionComputer = ComputerId::Pro4000;
extern const char editionName[] = "VX46pro";
