// The sending side of a simulated serial line: a UART that shifts out one
// byte a byte time and holds kUartFifo more behind it, so that what a
// program sends leaves at the line's speed on machine time. Simulated endpoints use
// it for write(), pendingOutput() and nextEventMs().
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/machine/endpoint.h"

namespace pc {

class TxWire {
 public:
  void setBaud(int baud) { baud_ = baud; }
  int baud() const { return baud_; }

  // Takes as many of n bytes as the UART has room for at nowMs.
  size_t take(size_t n, int64_t nowMs) {
    const int64_t byte = byteTimeUs(baud_);
    const int64_t nowUs = nowMs * 1000;
    size_t taken = 0;
    while (taken < n && pending(nowMs) <= kUartFifo) {
      freeAtUs_ = (freeAtUs_ > nowUs ? freeAtUs_ : nowUs) + byte;
      lastEndUs_ = freeAtUs_;
      ++taken;
    }
    return taken;
  }
  // Machine time (ms, rounded up) at which the last byte taken so far has
  // left the line.
  int64_t lastByteLeavesMs() const { return (lastEndUs_ + 999) / 1000; }
  // Bytes taken that have not left the line by nowMs.
  size_t pending(int64_t nowMs) const {
    const int64_t left = freeAtUs_ - nowMs * 1000;
    const int64_t byte = byteTimeUs(baud_);
    return left > 0 && byte > 0 ? static_cast<size_t>((left + byte - 1) / byte) : 0;
  }
  // When the line next changes (a byte gone, making room), or -1.
  int64_t nextEventMs(int64_t nowMs) const {
    const int64_t nowUs = nowMs * 1000;
    if (freeAtUs_ <= nowUs) return -1;
    const int64_t byte = byteTimeUs(baud_);
    const int64_t next = freeAtUs_ - (freeAtUs_ - nowUs - 1) / byte * byte;  // next byte's end
    return (next + 999) / 1000;
  }
  void discard(int64_t nowMs) {
    if (freeAtUs_ > nowMs * 1000) freeAtUs_ = nowMs * 1000;
  }

 private:
  int baud_ = 9600;
  int64_t freeAtUs_ = 0;  // when the UART has shifted out everything it took
  int64_t lastEndUs_ = 0;
};

}  // namespace pc
