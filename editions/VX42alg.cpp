// Build settings of the VX42alg edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX42MK2;
extern const ComputerId editionComputer = ComputerId::Allegro;
extern const char editionName[] = "VX42alg";
