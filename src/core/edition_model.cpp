// The model of this edition, named by its build settings: the one part of
// the core that reads them, so that the PC programs, which take the model
// from each file, link the core without build settings.
#include "core/build.h"
#include "core/model.h"

const MeterModel& thisModel() {
  return modelById(editionModel);
}
