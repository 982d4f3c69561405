// Build settings of the VX46alg edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX46;
extern const ComputerId editionComputer = ComputerId::Allegro;
extern const char editionName[] = "VX46alg";
