// The edition: a meter model on a field computer, fixed per program (one
// file under editions/), never assigned at run time. The logger library is
// compiled once and reads them at link time; code asks thisModel() for the
// model's entry.
#pragma once
#include <cstdint>

#include "core/model.h"

extern const ModelId editionModel;
extern const int16_t allegro;     // 1: Allegro Field PC, 0: Pro4000 Field PC
extern const char editionName[];  // "VX57alg", ...
