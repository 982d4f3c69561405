// Build settings of the FLO42pro edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::FLO42;
extern const ComputerId editionComputer = ComputerId::Pro4000;
extern const char editionName[] = "FLO42pro";
