// Build settings of the VX57Dalg edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX57D;
extern const ComputerId editionComputer = ComputerId::Allegro;
extern const char editionName[] = "VX57Dalg";
