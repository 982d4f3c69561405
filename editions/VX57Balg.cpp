// Build settings of the VX57Balg edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX57B;
extern const ComputerId editionComputer = ComputerId::Allegro;
extern const char editionName[] = "VX57Balg";
