/*
 * Works out how many readings make a station and which of the six slots are drawn as curves, and
 * leaves both in run. The logging run calls it before its first screen, which already shows the
 * reading count.
 */
#include "acquisition/curves.h"

#include "core/logger_settings.h"
#include "core/logging_run.h"
#include "core/model.h"
#include "core/survey_setup.h"

namespace {
// A setting outside its menu's list counts as "any other value" (bit 7).
bool allows(uint8_t mask, int value) {
  // Mask 0x05 allows the values 0 and 2; a value of 9 is looked up in bit 7.
  const int bit = value >= 0 && value < 7 ? value : 7;
  return (mask >> bit) & 1;
}

bool switchOn(int i) {
  const int16_t* const kSwitch[6] = {&cfg.chte,   &cfg.chbl,   &cfg.chthree,
                                     &cfg.chfour, &cfg.chfive, &cfg.chsix};
  return *kSwitch[i] == 1;
}

}  // namespace

void setupCurves() {
  const MeterModel& m = thisModel();
  const bool manualMode = survey.instrumentModeSav == 2;
  const int co = survey.component, di = survey.dipole;
  run.numofread = static_cast<int16_t>(manualMode ? readingsPerStation(m, co, di) : 1);
  for (int i = 0; i < 6; ++i) {
    const CurveRule& rule = manualMode ? m.manualCurves[i] : m.timedCurves[i];
    // In manual mode the model's table names the switch that governs a slot, which need not be the
    // slot's own.
    const int gate = manualMode ? m.manualCurveSwitch[i] : i;
    run.curve[i] = allows(rule.components, co) && allows(rule.dipoles, di) && switchOn(gate);
  }
}
