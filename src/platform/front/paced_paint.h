// The terminal's paints as they go over its line: each worked out by the
// painter (term_picture.h) from what the terminal shows to the picture of
// the machine's screen, and sent when the line lets it go (line_pace.h):
//   - a key's answer at once; where it would hold the line for long, its
//     text at once and the rest as the line frees;
//   - a terminal drawn anew (resized, continued) at once and whole;
//   - anything else paced: whole where the line lets it go whole, else,
//     once a cheaper picture has had its chance, a part at a time, the text
//     first and the other rows in turn, until the terminal shows it all.
#pragma once
#include <cstdint>
#include <string>

#include "platform/front/line_pace.h"
#include "platform/front/term_picture.h"

namespace pc {

class PacedPaint {
 public:
  enum class Kind {
    Stream,  // no key asked for it
    Answer,  // a key's answer
    Anew,    // the terminal is drawn anew
  };

  explicit PacedPaint(const TermCaps* caps) : painter_(caps), held_(caps) {}
  void setLine(long baud) { line_ = LinePace(baud); }
  const LinePace& line() const { return line_; }

  // A paint no key asked for: whether the pace lets one go now (else it is
  // looked at again at dueMs(), and the picture need not even be made).
  // The first look after the screen changed notes when it did.
  bool streamMayGo(int64_t now);
  // Works out the paint from what the terminal shows to want (anew: the
  // terminal's own picture cannot be trusted, all is drawn); false when the
  // terminal shows it already (then nothing is held).
  bool workOut(const TermPicture& want, bool anew, int64_t now);
  // A paint worked out that has not gone yet; drop() forgets it (the
  // terminal shows what it would paint).
  bool held() const { return held_ok_; }
  void drop();
  // The terminal shows only part of the picture last worked out: the next
  // look works it out again, changed or not.
  bool incomplete() const { return incomplete_; }

  // Whether the held paint (or the part of it the line lets go) goes now;
  // false: it stays held until dueMs() or the next look. When it goes,
  // take() gives its bytes (the painter is then the terminal's), which the
  // caller writes and reports with wrote().
  bool ready(int64_t now, Kind kind);
  std::string take(Kind kind);
  void wrote(size_t bytes, int64_t now, Kind kind) {
    line_.wrote(bytes, now, kind == Kind::Stream);
  }
  // When the held paint must be looked at again by itself, or -1.
  int64_t dueMs() const { return dueMs_; }

 private:
  // Makes the held paint the part of it that fits: its text in textBudget
  // bytes, all of it in budget (rowsWithin); false (the held paint as it
  // was) when no part does.
  bool narrow(size_t textBudget, size_t budget, RowChoice choice);

  // While the screen changes by itself a held paint is looked at again at
  // the next wake-up the machine has anyway (the next reading), so that a
  // stream of readings costs no wake-ups of its own: it wakes the machine
  // itself only kWakeSlackMs after the paint may go.
  static constexpr int64_t kWakeSlackMs = 120;
  // A row too costly for the room there is goes in part from so much room on.
  static constexpr size_t kLeastPartBytes = 64;

  LinePace line_;
  TermPainter painter_;      // what the terminal shows
  TermPainter held_;         // ... after the held paint
  std::string heldOut_;      // the held paint's bytes
  bool held_ok_ = false;     // a paint is held
  bool partial_ = false;     // the held paint shows only part of want_
  bool incomplete_ = false;  // the terminal shows only part of the last picture
  TermPicture want_;         // the picture last worked out
  TermPicture part_;         // what a partial paint shows
  int nextRow_ = 0;          // the row whose turn is next (rowsWithin)
  int64_t changedMs_ = -1;   // the screen first differed from the terminal's then, or -1
  int64_t dueMs_ = -1;
  bool lastMoving_ = false;  // the last paint no key asked for moved a plot
};

}  // namespace pc
