// Build settings of the VX95alg edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX95;
extern const ComputerId editionComputer = ComputerId::Allegro;
extern const char editionName[] = "VX95alg";
