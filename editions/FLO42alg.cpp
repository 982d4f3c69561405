// Build settings of the FLO42alg edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::FLO42;
extern const ComputerId editionComputer = ComputerId::Allegro;
extern const char editionName[] = "FLO42alg";
