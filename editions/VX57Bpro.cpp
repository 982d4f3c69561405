// Build settings of the VX57Bpro edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX57B;
extern const ComputerId editionComputer = ComputerId::Pro4000;
extern const char editionName[] = "VX57Bpro";
