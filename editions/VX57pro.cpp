// Build settings of the VX57pro edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX57;
extern const ComputerId editionComputer = ComputerId::Pro4000;
extern const char editionName[] = "VX57pro";
