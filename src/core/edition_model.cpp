// The model of this edition, picked by its build settings: the one part of
// the core that reads them, so that the PC programs, which take the model
// from each file, link the core without build settings.
#include "core/build.h"
#include "core/model.h"

namespace {

const MeterModel& pick() {
  for (const MeterModel* m = allModels(); m != allModels() + kModelCount; ++m)
    if (m->mk2 == mk2 && m->type42 == type42 && m->jd == jd) return *m;
  // Variant settings another edition never uses: the model's plain entry.
  for (const MeterModel* m = allModels(); m != allModels() + kModelCount; ++m)
    if (m->mk2 == mk2) return *m;
  return modelById(ModelId::VX57);
}

}  // namespace

const MeterModel& thisModel() {
  static const MeterModel& m = pick();
  return m;
}
