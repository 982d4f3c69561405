// The edition: a meter model on a field computer, fixed per program (one
// file under editions/), never assigned at run time. The logger library is
// compiled once and reads them at link time; code asks thisModel() and
// thisComputer() for the entries.
#pragma once
#include "core/field_computer.h"
#include "core/model.h"

extern const ModelId editionModel;
extern const ComputerId editionComputer;
extern const char editionName[];  // "VX57alg", ...
