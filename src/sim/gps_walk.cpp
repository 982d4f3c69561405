/*
 * Works out, from an epoch number alone, what a receiver carried along the survey would say at
 * that moment. The shared walk gives metres east and north for the epoch's due time; epoch() turns
 * them into degrees around the start point, then into NMEA text, and stamps them with the
 * machine's wall clock. While the fix is lost the same three sentence types go out with their
 * position fields empty. The fix is a plain flag that the front end's control flips through
 * g_live, so a change shows in the next epoch made.
 */
#include "sim/gps_walk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/nmea_sentence.h"
#include "core/survey_setup.h"
#include "platform/machine/endpoint.h"
#include "platform/machine/machine.h"

namespace sim {

namespace {

// The walk the front end's control works on: the newest one still alive.
GpsWalk* g_live = nullptr;

constexpr double kMetresPerDegree = 111320.0;
constexpr int64_t kDayMs = 86400000;

std::string hhmmss(int64_t wallMs) {
  int64_t ofDay = wallMs % kDayMs;
  if (ofDay < 0) ofDay += kDayMs;
  char b[16];
  std::snprintf(b, sizeof b, "%02d%02d%02d.00", static_cast<int>(ofDay / 3600000),
                static_cast<int>(ofDay / 60000 % 60), static_cast<int>(ofDay / 1000 % 60));
  return b;
}

std::string ddmmyy(int64_t wallMs) {
  // Division truncates towards zero, so a time before 1970 is shifted first: -1 ms must give day
  // -1, not day 0.
  const int64_t days = (wallMs >= 0 ? wallMs : wallMs - kDayMs + 1) / kDayMs;
  // Civil date from days since 1970-01-01 (H. Hinnant's algorithm).
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Years are counted from March here, which puts the leap day last. Day 11017 gives z 730485, era
  // 5 and doe 0, so mp is 0 and the date is 1 March 2000, "010300".
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
  char b[16];
  std::snprintf(b, sizeof b, "%02d%02d%02d", d, m, y % 100);
  return b;
}

}  // namespace

// ddmm.mmmmm,N or dddmm.mmmmm,E
std::string nmeaAngle(double v, int degreeDigits, char positive, char negative) {
  // Rounded once, in hundred-thousandths of a minute, so that a value just
  // below a whole degree carries into the degrees instead of reading 60 minutes.
  const long long units = std::llround(std::fabs(v) * 60.0 * 100000.0);
  // 46.5 degrees is 279000000 units: 46 whole degrees and 3000000 left, written "4630.00000,N".
  const long long perDegree = 60LL * 100000;
  const int deg = static_cast<int>(units / perDegree);
  const long long rest = units % perDegree;
  char b[32];
  std::snprintf(b, sizeof b, "%0*d%02lld.%05lld,%c", degreeDigits, deg, rest / 100000,
                rest % 100000, v < 0 ? negative : positive);
  return b;
}

GpsWalk::GpsWalk(bool fix) : fix_(fix) {
  g_live = this;
  pc::registerControl({"gpsfix", "lose or find the simulated GPS receiver's fix", [] {
                         if (g_live) g_live->setFix(!g_live->fix());
                       }});
}

GpsWalk::~GpsWalk() {
  // An older walk still alive does not take the control over; it then does nothing until another
  // walk is made.
  if (g_live == this) g_live = nullptr;
}

bool GpsWalk::epoch(int64_t k, NmeaEpoch& out) {
  out.startMs = k * kEpochMs;
  const GroundPoint g = walk_->at(out.startMs);
  lat_ = kStartLatitude + g.north / kMetresPerDegree;
  // A degree of longitude shrinks with latitude. The start's cosine serves the whole walk, about
  // 77.3 km a degree at 46 N.
  lon_ = kStartLongitude + g.east / (kMetresPerDegree * std::cos(kStartLatitude * M_PI / 180.0));
  // The receiver's clock: the machine's, at the moment the epoch is due.
  pc::Backend& b = pc::backend();
  // Wall time minus machine time is the offset between the clocks; adding the due time stamps an
  // epoch correctly even when it is made early.
  const int64_t wall = b.localWallMs() - b.nowMs() + out.startMs;
  const std::string t = hhmmss(wall);
  const std::string pos = nmeaAngle(lat_, 2, 'N', 'S') + "," + nmeaAngle(lon_, 3, 'E', 'W');
  const int sats = 7 + static_cast<int>(k / 20 % 4);
  char gga[160], gsa[96], rmc[160];
  if (fix_) {
    std::snprintf(gga, sizeof gga, "GPGGA,%s,%s,1,%02d,0.9,%.1f,M,47.0,M,,", t.c_str(), pos.c_str(),
                  sats, 412.0 + 0.1 * static_cast<double>(k % 7));
    // Either filler leaves twelve satellite fields, so the three dilution values after them keep
    // their places.
    std::snprintf(gsa, sizeof gsa, "GPGSA,A,3,04,05,09,12,17,24,25%s,,,,,1.6,0.9,1.3",
                  sats > 7 ? ",29" : ",");
    std::snprintf(rmc, sizeof rmc, "GPRMC,%s,A,%s,1.9,%s,%s,,,A", t.c_str(), pos.c_str(),
                  survey.lineDir == 0   ? "270.0"
                  : survey.lineDir == 1 ? "180.0"
                  : survey.lineDir == 2 ? "000.0"
                                        : "090.0",
                  ddmmyy(wall).c_str());
  } else {
    std::snprintf(gga, sizeof gga, "GPGGA,%s,,,,,0,00,99.99,,,,,,", t.c_str());
    std::snprintf(gsa, sizeof gsa, "GPGSA,A,1,,,,,,,,,,,,,99.99,99.99,99.99");
    std::snprintf(rmc, sizeof rmc, "GPRMC,%s,V,,,,,,,%s,,,N", t.c_str(), ddmmyy(wall).c_str());
  }
  out.sentences = {nmeaWithChecksum(gga), nmeaWithChecksum(gsa), nmeaWithChecksum(rmc)};
  return true;
}

}  // namespace sim
