// The walking receiver: the antenna the survey's operator carries
// (sim/survey_walk.h), with one epoch a second of GGA, GSA and RMC sentences
// (checksums correct) saying where it is then. The survey's origin lies at
// 46 N, 7 E; its metres east and north are taken onto the sphere there. The
// fix can be lost and found again (the "gpsfix" control, a key of the front
// end).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "sim/nmea_source.h"
#include "sim/survey_walk.h"

namespace sim {

// A latitude (degreeDigits 2: ddmm.mmmmm,N) or longitude (3: dddmm.mmmmm,E)
// as a GGA sentence holds it, to a hundred-thousandth of a minute.
std::string nmeaAngle(double degrees, int degreeDigits, char positive, char negative);

class GpsWalk : public NmeaSource {
 public:
  static constexpr int64_t kEpochMs = 1000;
  static constexpr double kStartLatitude = 46.0;
  static constexpr double kStartLongitude = 7.0;

  explicit GpsWalk(bool fix = true);
  ~GpsWalk() override;
  GpsWalk(const GpsWalk&) = delete;
  GpsWalk& operator=(const GpsWalk&) = delete;

  bool epoch(int64_t k, NmeaEpoch& out) override;

  void setFix(bool on) { fix_ = on; }
  bool fix() const { return fix_; }
  double latitude() const { return lat_; }
  double longitude() const { return lon_; }

 private:
  bool fix_;
  std::shared_ptr<SurveyWalk> walk_ = SurveyWalk::shared();
  double lat_ = kStartLatitude;
  double lon_ = kStartLongitude;
};

}  // namespace sim
