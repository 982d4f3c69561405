// A capture of a real receiver's output played back at its own pace: the
// file's sentences (lines starting with "#" are the capture's comments and
// are skipped) grouped into epochs by the time of day they carry, each
// epoch due as long after the one before as their times are apart. At the
// end the capture starts again from its first epoch.
#pragma once
#include <string>
#include <vector>

#include "sim/nmea_source.h"

namespace sim {

class NmeaCapture : public NmeaSource {
 public:
  static constexpr int64_t kDefaultGapMs = 1000;  // between epochs whose times are not known
  static constexpr int64_t kMinGapMs = 50;
  static constexpr int64_t kMaxGapMs = 10000;

  // False (and why) when the file cannot be read or holds no sentence.
  bool load(const std::string& path, std::string* error);
  // The same from the text of a capture.
  bool parse(const std::string& text, std::string* error);

  bool epoch(int64_t k, NmeaEpoch& out) override;

  // The capture's epochs, once through (startMs from 0).
  const std::vector<NmeaEpoch>& epochs() const { return epochs_; }
  int64_t cycleMs() const { return cycleMs_; }

 private:
  std::vector<NmeaEpoch> epochs_;
  int64_t cycleMs_ = 0;
};

// The time of day a sentence carries, in milliseconds, or -1 (GGA, RMC,
// GLL, ZDA, GNS, GST, GBS).
int64_t nmeaTimeOfDayMs(const std::string& sentence);

}  // namespace sim
