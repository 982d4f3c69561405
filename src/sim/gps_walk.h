// The walking receiver: an operator carrying the antenna along the survey
// line at walking pace, in the direction of the survey setup, with one
// epoch a second of GGA, GSA and RMC sentences (checksums correct). The fix
// can be lost and found again (the "gpsfix" control, a key of the front end).
#pragma once
#include <cstdint>

#include "sim/gps_receiver.h"

namespace sim {

class GpsWalk : public NmeaSource {
 public:
  static constexpr int64_t kEpochMs = 1000;
  static constexpr double kWalkingPace = 1.0;  // metres a second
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
  double lat_ = kStartLatitude;
  double lon_ = kStartLongitude;
  int64_t walked_ = -1;  // the last epoch whose step is in lat_, lon_
};

}  // namespace sim
