// Build settings of the VX57JDa edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX57JD;
extern const ComputerId editionComputer = ComputerId::Allegro;
extern const char editionName[] = "VX57JDa";
