/*
 * Holds survey settings within what the menus offer for the meter of the build. Small helpers deal
 * with option indexes, numbers and the increment tied to the logging mode; the menu table uses
 * several of them too, so typed and loaded values meet the same limits. limitSurveySetup settles
 * the logging mode first, because the component and dipole ranges depend on it. limitStationInc
 * belongs after it, since it reads the settled mode and the limited wheel increment.
 */
#include "settings/survey_limits.h"

#include <cmath>

#include "core/model.h"
#include "core/survey_setup.h"

namespace {

constexpr int16_t kBoth = 0;          // component "Both"
constexpr int16_t kConductivity = 2;  // component "Conduct."
constexpr int16_t kBothDipoles = 2;   // dipole "Both"
constexpr int16_t kVertical = 0;      // dipole "Vertical"
constexpr double kMinTimeInc = 1.0 / kMaxRate;
constexpr double kMaxTimeInc = 1.0 / kMinRate;

const MeasureRanges& ranges() {
  return thisModel().ranges;
}

bool within(int16_t v, OptionRange r) {
  return v >= r.lowest && v <= r.highest;
}

int16_t nearest(int16_t v, OptionRange r) {
  return v < r.lowest ? r.lowest : v > r.highest ? r.highest : v;
}

// An index outside its list of count options becomes fallback.
void optionInList(int16_t& v, int16_t count, int16_t fallback) {
  if (v < 0 || v >= count) v = fallback;
}

double clampTo(double v, double lo, double hi) {
  return v < lo ? lo : v > hi ? hi : v;
}

}  // namespace

bool modeOffered(int mode) {
  if (mode == kModeManual) return thisModel().hasStatus;
  return mode == kModeAuto || mode == kModeWheel;
}

OptionRange componentRange(int mode) {
  return ranges().component[mode == kModeManual ? 1 : 0];
}

OptionRange dipoleRange(int mode) {
  return ranges().dipole[mode == kModeManual ? 1 : 0];
}

int16_t dipoleOptions() {
  return thisModel().separations ? 6 : 3;
}

// The preferred replacement for "Both" is taken only if the mode offers it. With a component range
// of 1 to 2, index 0 becomes 2 ("Conduct."), not the nearer 1.
void fitMeasureToMode(int16_t& component, int16_t& dipole, int mode) {
  const OptionRange c = componentRange(mode), d = dipoleRange(mode);
  if (!within(component, c))
    component =
        component == kBoth && within(kConductivity, c) ? kConductivity : nearest(component, c);
  if (!within(dipole, d))
    dipole = dipole == kBothDipoles && within(kVertical, d) ? kVertical : nearest(dipole, d);
}

float timeIncOfRate(double readingsPerSecond) {
  // Written as a negation so that NaN is caught too; clampTo would let it through.
  if (!(readingsPerSecond > 0)) return static_cast<float>(kMaxTimeInc);
  return static_cast<float>(clampTo(1.0 / readingsPerSecond, kMinTimeInc, kMaxTimeInc));
}

int16_t samplesOf(double v) {
  // Limited before the cast, so that a large number cannot overflow int16_t: 40000.7 gives 100,
  // 0.4 gives 1.
  return static_cast<int16_t>(clampTo(std::trunc(v), 1, kMaxSamples));
}

float withinMagnitude(double v, double max) {
  return static_cast<float>(clampTo(v, -max, max));
}

void limitSurveySetup(SurveySetup& s, const SurveySetup& d) {
  optionInList(s.instrumentMode, 3, d.instrumentMode);
  if (!modeOffered(s.instrumentMode)) s.instrumentMode = d.instrumentMode;
  optionInList(s.component, kComponentOptions, d.component);
  optionInList(s.dipole, dipoleOptions(), d.dipole);
  // An index valid in its list can still lie outside the range of this mode, so this follows the
  // list checks.
  fitMeasureToMode(s.component, s.dipole, s.instrumentMode);
  optionInList(s.sequence, 2, d.sequence);
  optionInList(s.lineDir, 4, d.lineDir);

  // The time increment is held within what the menu offers.
  if (s.timeInc > 0)
    s.timeInc = static_cast<float>(clampTo(s.timeInc, kMinTimeInc, kMaxTimeInc));
  else
    s.timeInc = d.timeInc;
  s.wheelInc = s.wheelInc > 0 ? withinMagnitude(s.wheelInc, kMaxWheelInc) : d.wheelInc;
  s.sampperread = samplesOf(s.sampperread);
  // A negative increment is kept, so line numbers may count down; zero would propose the same line
  // again.
  s.lineInc = s.lineInc != 0 ? withinMagnitude(s.lineInc, kMaxLineInc) : d.lineInc;
  s.startStation = withinMagnitude(s.startStation, kMaxStation);
}

float stationIncrementFor(int mode, float sign, float wheelInc, float manual) {
  switch (mode) {
    case kModeAuto:
      return sign;
    case kModeWheel:
      return sign * wheelInc;
    default:
      return manual;
  }
}

void limitStationInc(SurveySetup& s, float defaultInc) {
  // Auto and Wheel keep only the direction of the old increment: with a wheel increment of 0.5, -3
  // becomes -1 in Auto and -0.5 in Wheel, and stays -3 in Manual.
  const float sign = s.stationInc < 0 ? -1.0f : 1.0f;
  const float manual = s.stationInc != 0 ? withinMagnitude(s.stationInc, kMaxStation) : defaultInc;
  s.stationInc = stationIncrementFor(s.instrumentMode, sign, s.wheelInc, manual);
}
