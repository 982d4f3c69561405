// What a simulated GPS receiver says, epoch by epoch: the interface between
// the receiver on the line (sim/gps_receiver.h) and its sources, the walk
// along the survey (sim/gps_walk.h) and a capture played back
// (sim/nmea_capture.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// One burst: due at startMs (machine time), sentences without their CR LF.
struct NmeaEpoch {
  int64_t startMs = 0;
  std::vector<std::string> sentences;
};

class NmeaSource {
 public:
  virtual ~NmeaSource() = default;
  // Epoch k (0, 1, ...); false when there are no more. Asked in order; an
  // epoch is asked once ahead of time (for when it is due) and once more as
  // it goes out, so that what it says is what holds then.
  virtual bool epoch(int64_t k, NmeaEpoch& out) = 0;
};

}  // namespace sim
