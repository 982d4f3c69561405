// vxexport serves every meter model and never asks for the model of an
// edition (it reads the model from each file); the core library still wants
// build settings to link, so these are those of the delivered edition.
#include "core/build.h"

extern const ModelId editionModel = ModelId::VX57;
extern const ComputerId editionComputer = ComputerId::Allegro;
extern const char editionName[] = "vxexport";
