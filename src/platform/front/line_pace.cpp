#include "platform/front/line_pace.h"

#include <algorithm>

namespace pc {

namespace {
int64_t ceilMs(int64_t us) {
  return us >= 0 ? (us + 999) / 1000 : -((-us) / 1000);
}
}  // namespace

LinePace::LinePace(long baud) : bytesPerSecond_(std::max(1L, (baud > 0 ? baud : 9600) / 10)) {}

int64_t LinePace::costMs(size_t bytes) const {
  return ceilMs(static_cast<int64_t>(bytes) * 1'000'000 / bytesPerSecond_);
}

void LinePace::wrote(size_t bytes, int64_t nowMs, bool stream) {
  const int64_t nowUs = nowMs * 1000;
  const int64_t cost = static_cast<int64_t>(bytes) * 1'000'000 / bytesPerSecond_;
  busyUntilUs_ = std::max(busyUntilUs_, nowUs) + cost;
  // The keys' answers take from the stream's share too, so that the line
  // stays as free as the share says, keys or not.
  creditUs_ = creditUs(nowUs) - cost;
  creditAtUs_ = nowUs;
  if (stream) lastStreamMs_ = nowMs;
}

int64_t LinePace::queuedMs(int64_t nowMs) const {
  return ceilMs(std::max<int64_t>(0, busyUntilUs_ - nowMs * 1000));
}

int64_t LinePace::creditUs(int64_t nowUs) const {
  const int64_t grown = creditUs_ + (nowUs - creditAtUs_) * kStreamSharePercent / 100;
  return std::min(grown, kCreditMs * 1000);
}

int64_t LinePace::streamPaintMs(size_t bytes, int64_t changedMs, int64_t nowMs, bool moving) const {
  const int64_t nowUs = nowMs * 1000;
  const int64_t cost = static_cast<int64_t>(bytes) * 1'000'000 / bytesPerSecond_;
  // What is queued after it: at most kMostQueuedMs, or an idle line first.
  const int64_t most = kMostQueuedMs * 1000;
  const int64_t queueAllows =
      std::max(nowUs, cost <= most ? busyUntilUs_ - (most - cost) : busyUntilUs_);
  // Its share of the line: the credit it costs; a paint that costs more
  // than the whole credit waits for all of it, and for a cheaper picture
  // for a while.
  const int64_t full = kCreditMs * 1000, have = creditUs(nowUs);
  const int64_t need = std::min(cost, full);
  int64_t creditAllows = have >= need ? nowUs : nowUs + (need - have) * 100 / kStreamSharePercent;
  if (cost > full) creditAllows = std::max(creditAllows, (changedMs + kCostlyHoldMs) * 1000);
  const int64_t paceAllows = std::max(nowUs, nextStreamMs(moving) * 1000);
  // A paint that costs more than its share of the time since the last one
  // waits for a cheaper picture (the plot moved by whole cells).
  const int64_t rateAllows =
      lastStreamMs_ < 0 ? nowUs : lastStreamMs_ * 1000 + cost * 100 / kRateSharePercent;
  int64_t wanted = std::max({creditAllows, paceAllows, rateAllows});
  // Held no longer than shows it in time, where it still can be.
  const int64_t latest = (changedMs + kLatestShownMs) * 1000 - cost;
  if (wanted > latest && latest >= std::max(nowUs, busyUntilUs_)) wanted = latest;
  return ceilMs(std::max(queueAllows, wanted));
}

size_t LinePace::queueRoom(int64_t nowMs) const {
  if (nowMs < nextStreamMs(true)) return 0;
  const int64_t queued = std::max<int64_t>(0, busyUntilUs_ - nowMs * 1000);
  const int64_t room = kMostQueuedMs * 1000 - queued;
  return room > 0 ? static_cast<size_t>(room * bytesPerSecond_ / 1'000'000) : 0;
}

size_t LinePace::streamRoom(int64_t nowMs) const {
  const int64_t credit = creditUs(nowMs * 1000);
  const size_t share = credit > 0 ? static_cast<size_t>(credit * bytesPerSecond_ / 1'000'000) : 0;
  return std::min(queueRoom(nowMs), share);
}

}  // namespace pc
