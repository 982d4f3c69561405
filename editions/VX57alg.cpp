// Build settings of the VX57alg edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX57;
extern const ComputerId editionComputer = ComputerId::Allegro;
extern const char editionName[] = "VX57alg";
