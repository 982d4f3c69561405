// The walking receiver: an operator carrying the antenna along the survey
// line at walking pace, in the direction of the survey setup, with one
// epoch a second of GGA, GSA and RMC sentences (checksums correct). The fix
// can be lost and found again (the "gpsfix" control, a key of the front end).
//
// A whole survey: when the line of the survey setup changes (New Line), the
// operator goes to the next line's start, offset across the direction of
// walking by the change of the line's number in metres (lines walked east
// or west lie to the north as their numbers grow, lines walked north or
// south to the east). A line walked back (Alternate) starts where the last
// one ended, a line walked the same way (One Way) where the last one
// started; either start is moved along the line by up to 20 m so that the
// simulated meter's buried pipes (every 40 m of its walk, 20 m into each)
// cross every line at the same place.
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

  void newLine(int64_t k, double line, int direction);
  double east_ = 0, north_ = 0;  // metres from the start, as walked
  bool lineKnown_ = false;
  double line_ = 0;       // the number of the line being walked
  int direction_ = 3;     // its direction (survey.lineDir)
  double lineStart_ = 0;  // where along it the line started (east or north, metres)
};

}  // namespace sim
