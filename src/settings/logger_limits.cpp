/*
 * Brings the settings in cfg, in place, to values the menus know. limitLoggerSettings checks the
 * menu indexes against their list lengths and hands the graphic range to mendScale. That leaves a
 * drawable range alone, resets one with an end that is not finite and passes the rest to
 * limitScale.
 */
#include "settings/logger_limits.h"

#include <cmath>

#include "core/logger_settings.h"
#include "core/model.h"

namespace {

void inList(int16_t& v, int16_t count, int16_t initial) {
  if (v < 0 || v >= count) v = initial;
}

}  // namespace

void limitLoggerSettings() {
  const LoggerSettings initial;
  LoggerSettings& c = cfg;
  inList(c.unitType, 2, initial.unitType);
  inList(c.portType, 2, initial.portType);
  inList(c.audioType, 2, initial.audioType);
  inList(c.pauseKey, 3, initial.pauseKey);
  c.displayType = c.displayType > 0 ? 1 : 0;
  int16_t* const channels[6] = {&c.chte, &c.chbl, &c.chthree, &c.chfour, &c.chfive, &c.chsix};
  for (int16_t* ch : channels) inList(*ch, 2, 1);
  mendScale(c.rmin, c.rmax);
  inList(c.stategps, 2, initial.stategps);
  inList(c.portTypeGps, 2, initial.portTypeGps);
  inList(c.baudgps, 5, initial.baudgps);
  inList(c.databitgps, 2, initial.databitgps);
  inList(c.paritygps, 3, initial.paritygps);
  inList(c.stopbitgps, 2, initial.stopbitgps);
}

void mendScale(float& rmin, float& rmax) {
  if (!std::isfinite(rmin) || !std::isfinite(rmax)) {
    const LoggerSettings initial;
    rmin = initial.rmin;
    rmax = initial.rmax;
    return;
  }
  // Finite ends can still lie so far apart that their difference overflows a float.
  if (!(rmin < rmax) || !std::isfinite(rmax - rmin)) limitScale(rmin, rmax);
}

void limitScale(float& rmin, float& rmax) {
  double lo = rmin, hi = rmax;
  const double span = thisModel().minScaleSpan;
  if (hi - lo < span) hi = lo + span;
  // The lower end goes down and the upper end up, so rounding never narrows the range: 12345 ..
  // 23456 becomes 12000 .. 24000.
  if (lo >= 10000 || lo <= -1000) lo = 1000 * std::floor(lo / 1000);
  if (hi >= 10000 || hi <= -1000) hi = 1000 * std::ceil(hi / 1000);
  // 120000 .. 130000 ends up as 98000 .. 99000.
  if (hi > 99000) {
    hi = 99000;
    // Equal ends would leave the curves no span to be drawn in.
    if (lo >= hi) lo = hi - 1000;
  }
  if (lo < -9000) {
    lo = -9000;
    if (hi <= lo) hi = lo + 1000;
  }
  rmin = static_cast<float>(lo);
  rmax = static_cast<float>(hi);
}
