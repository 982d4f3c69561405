/*
 * Turns NMEA text into a timed list of epochs and serves them by number without end. A file is
 * read whole and then goes through the same parse as text handed in directly. That parse sets both
 * the epochs and the cycle length from which epoch() works out start times, so it has to succeed
 * before epoch() can give anything.
 */
#include "sim/nmea_capture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/nmea_sentence.h"
#include "core/reading_decode.h"

namespace sim {

namespace {
constexpr int64_t kDayMs = 86400000;

bool digits(std::string_view s, size_t n) {
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}
}  // namespace

int64_t nmeaTimeOfDayMs(const std::string& sentence) {
  int field = -1;
  for (const char* type : {"GGA", "RMC", "ZDA", "GNS", "GST", "GBS"})
    if (nmeaIsType(sentence, type)) field = 1;
  if (nmeaIsType(sentence, "GLL")) field = 5;
  if (field < 0) return -1;
  const std::string_view t = nmeaField(sentence, field);
  if (!digits(t, 6)) return -1;
  const int h = (t[0] - '0') * 10 + (t[1] - '0');
  const int m = (t[2] - '0') * 10 + (t[3] - '0');
  // The seconds may have a fraction, and 60 is let through for a leap second. "120001.50" gives
  // 720 minutes and 1500 ms, or 43201500.
  const double s = fieldValue(std::string(t.substr(4)).c_str());
  if (h > 23 || m > 59 || s >= 61.0) return -1;
  return (h * 60 + m) * 60000LL + static_cast<int64_t>(s * 1000.0 + 0.5);
}

bool NmeaCapture::load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read the capture " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str(), error);
}

bool NmeaCapture::parse(const std::string& text, std::string* error) {
  epochs_.clear();
  std::istringstream in(text);
  std::string line;
  int64_t epochTime = -1;  // the time of day of the epoch being filled
  int64_t at = 0;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const int64_t t = nmeaTimeOfDayMs(line);
    // A sentence without a time joins the epoch being filled; only a changed time opens another.
    const bool next = epochs_.empty() || (t >= 0 && epochTime >= 0 && t != epochTime);
    if (next) {
      if (!epochs_.empty()) {
        // Adding a day carries the gap over midnight: 86399000 to 0 gives 1000. A small step
        // backwards comes out as nearly a day and is clamped to kMaxGapMs.
        int64_t gap = (t - epochTime + kDayMs) % kDayMs;
        at += std::clamp(gap, kMinGapMs, kMaxGapMs);
      }
      epochs_.push_back(NmeaEpoch{at, {}});
    }
    if (t >= 0) epochTime = t;
    epochs_.back().sentences.push_back(line);
  }
  if (epochs_.empty()) {
    if (error) *error = "the capture holds no sentence";
    return false;
  }
  cycleMs_ = at + kDefaultGapMs;
  return true;
}

bool NmeaCapture::epoch(int64_t k, NmeaEpoch& out) {
  if (epochs_.empty() || k < 0) return false;
  const int64_t n = static_cast<int64_t>(epochs_.size());
  out = epochs_[static_cast<size_t>(k % n)];
  // The division comes first, giving whole rounds: with 3 epochs and a 3000 ms cycle, k = 7 is
  // epoch 1 moved on by 6000.
  out.startMs += k / n * cycleMs_;
  return true;
}

}  // namespace sim
