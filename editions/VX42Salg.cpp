// Build settings of the VX42Salg edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX42SH;
extern const ComputerId editionComputer = ComputerId::Allegro;
extern const char editionName[] = "VX42Salg";
