// Build settings of the VX57Dpro edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX57D;
extern const ComputerId editionComputer = ComputerId::Pro4000;
extern const char editionName[] = "VX57Dpro";
