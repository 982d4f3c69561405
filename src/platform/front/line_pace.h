// The terminal's line as the front end spends it. A field user may watch
// over a slow link (a 9600-baud serial console, a radio modem, SSH over a
// poor connection), where what is written reaches the screen only as fast
// as the line carries it: the line keeps an estimate of what is still on
// its way, at its speed, and says when a paint may go.
//
// A paint that answers a key goes at once: the estimate only counts it.
// A paint that no key asked for (readings streaming in, a status line that
// changed by itself) is paced, so that a key's answer never waits behind
// much of it:
//   - it leaves at most kMostQueuedMs of bytes on the line (a paint that
//     costs more than that goes only onto an idle line);
//   - such paints take at most three quarters of the line over time (a
//     credit that fills at that share of the line's speed, up to
//     kCreditMs, and that each one spends), leaving the rest to the keys'
//     answers and whatever else shares a slow link;
//   - they are at least kStreamPaceMs apart (a paint is a wake-up of the
//     terminal and, with the data file's records held for it, of the disk);
//   - but a change is on the screen kLatestShownMs after it was made, as far
//     as the line can carry it: a paint held back for any of the reasons
//     above goes once waiting longer would make it later than that.
// A paint held back is worked out again when the screen changes: a plot
// that moves by part of a terminal cell at one reading costs many times
// what it costs when it has moved by whole cells (which the terminal moves
// itself), so the credit lets the cheap pictures through and holds the
// costly ones.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/machine/keyboard.h"

namespace pc {

// Which paints answer a key: from the moment the program takes one until
// it looks for the next (it is done with what this one asked for), every
// paint does; a key the front end keeps for itself (F12's notice) asks for
// the next one.
class KeyAnswer {
 public:
  bool owed(const KeyHistory& keys) const { return frontOwed_ || keys.taken != answered_; }
  // The screen was looked at (and painted, or found as it was) with the
  // keys so.
  void looked(const KeyHistory& keys) {
    frontOwed_ = false;
    if (keys.askedSince) answered_ = keys.taken;
  }
  void frontKey() { frontOwed_ = true; }

 private:
  unsigned long answered_ = 0;  // the keys taken when the program was last done with one
  bool frontOwed_ = false;
};

class LinePace {
 public:
  static constexpr int64_t kMostQueuedMs = 500;
  static constexpr int64_t kCreditMs = 500;
  static constexpr int kStreamSharePercent = 70;
  static constexpr int64_t kStreamPaceMs = 450;
  static constexpr int64_t kMovingPaceMs = 350;
  static constexpr int kRateSharePercent = 70;
  static constexpr int64_t kLatestShownMs = 900;
  static constexpr int64_t kCostlyHoldMs = 350;
  static constexpr int64_t kLongestAnswerMs = 500;

  // A line of so many baud (ten bits a byte); 0 or less: 9600.
  explicit LinePace(long baud = 9600);
  long bytesPerSecond() const { return bytesPerSecond_; }

  // A paint of so many bytes went out at nowMs; stream: no key asked for it.
  void wrote(size_t bytes, int64_t nowMs, bool stream);
  // How long what has been written still takes to reach the terminal.
  int64_t queuedMs(int64_t nowMs) const;
  // How long so many bytes take on the line.
  int64_t costMs(size_t bytes) const;

  // The earliest moment a paint of so many bytes that no key asked for may
  // go, for a screen that first differed from the terminal's at changedMs:
  // nowMs when it may go now.
  // moving: the paint moves parts of rows (a plot in motion, moved by the
  // terminal), whose cheap pictures come every so many readings: it may
  // follow the last one after kMovingPaceMs.
  int64_t streamPaintMs(size_t bytes, int64_t changedMs, int64_t nowMs, bool moving = false) const;
  // The first moment the pace lets such a paint go.
  int64_t nextStreamMs(bool moving) const {
    if (lastStreamMs_ < 0) return 0;
    return lastStreamMs_ + (moving ? kMovingPaceMs : kStreamPaceMs);
  }
  // The bytes such a paint may carry now, where the whole costs too much
  // (0: none now): what the credit and kMostQueuedMs leave room for; and
  // what kMostQueuedMs alone leaves (for its text, which it reads first).
  size_t streamRoom(int64_t nowMs) const;
  size_t queueRoom(int64_t nowMs) const;
  // What a key's answer may cost and go whole at once.
  size_t answerRoom() const {
    return static_cast<size_t>(bytesPerSecond_ * kLongestAnswerMs / 1000);
  }

 private:
  int64_t creditUs(int64_t nowUs) const;

  long bytesPerSecond_;
  int64_t busyUntilUs_ = 0;  // the line carries what was written until then
  int64_t creditAtUs_ = 0;   // the stream's credit was creditUs_ then
  int64_t creditUs_ = kCreditMs * 1000;
  int64_t lastStreamMs_ = -1;  // the last paint no key asked for
};

}  // namespace pc
