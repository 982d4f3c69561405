// Build settings of the VX57JDp edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX57JD;
extern const ComputerId editionComputer = ComputerId::Pro4000;
extern const char editionName[] = "VX57JDp";
