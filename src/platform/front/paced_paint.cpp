#include "platform/front/paced_paint.h"

#include <algorithm>

namespace pc {

bool PacedPaint::streamMayGo(int64_t now) {
  if (changedMs_ < 0) changedMs_ = now;
  const int64_t earliest = line_.nextStreamMs(held_ok_ ? held_.moved() : lastMoving_);
  if (now >= earliest) return true;
  dueMs_ = earliest + kWakeSlackMs;
  return false;
}

bool PacedPaint::workOut(const TermPicture& want, bool anew, int64_t now) {
  want_ = want;
  held_ = painter_;
  if (anew) held_.invalidate();
  heldOut_ = held_.paint(want_);
  partial_ = false;
  dueMs_ = -1;
  if (heldOut_.empty() && !anew) {
    // The terminal shows it all already: what a part of it left is done.
    held_ok_ = incomplete_ = false;
    changedMs_ = -1;
    return false;
  }
  held_ok_ = true;
  if (changedMs_ < 0) changedMs_ = now;
  return true;
}

void PacedPaint::drop() {
  held_ok_ = false;
  dueMs_ = -1;
  if (!incomplete_) changedMs_ = -1;
}

bool PacedPaint::narrow(size_t textBudget, size_t budget, RowChoice choice) {
  const bool cleared = held_.cleared();
  if (cleared) {
    part_ = blankPicture(want_.cols, want_.rows);
    std::fill(part_.cells.begin(), part_.cells.end(), held_.clearedIn());
  } else {
    part_ = painter_.shown();
  }
  const RowsChosen rows = rowsWithin(held_.rowBytes(), textBytes(want_, part_, held_.rowBytes()),
                                     textBudget, budget, &nextRow_, choice);
  if (rows.text.empty() && rows.other.empty() && rows.cut < 0) return false;
  // The text first, then the rest of the part.
  held_ = painter_;
  if (cleared) held_.invalidate();
  takeText(part_, want_, rows.text);
  heldOut_ = held_.paint(part_);
  if (!rows.other.empty() || rows.cut >= 0) {
    takeRows(part_, want_, rows.other);
    if (rows.cut >= 0) takeRowPart(part_, want_, rows.cut, rows.cutShare);
    heldOut_ += held_.paint(part_);
  }
  partial_ = true;
  return true;
}

std::string PacedPaint::take(Kind kind) {
  held_ok_ = false;
  dueMs_ = -1;
  incomplete_ = partial_;
  partial_ = false;
  if (!incomplete_) changedMs_ = -1;
  std::swap(painter_, held_);  // the old one's buffers serve the next paint
  std::string out = std::move(heldOut_);
  heldOut_.clear();
  if (kind == Kind::Stream) lastMoving_ = painter_.moved();
  return out;
}

bool PacedPaint::ready(int64_t now, Kind kind) {
  if (kind == Kind::Answer && heldOut_.size() > line_.answerRoom())
    narrow(std::string::npos, 0, RowChoice::TextOnly);
  if (kind != Kind::Stream) return true;
  const bool moving = held_.moved();
  const int64_t at = line_.streamPaintMs(heldOut_.size(), changedMs_, now, moving);
  if (at <= now) return true;
  // Too costly to go whole: once a cheaper picture has had its chance, the
  // part that fits, its text first (as far as the queue allows, ahead of
  // the stream's share, which it takes from the rest).
  if (now >= changedMs_ + LinePace::kCostlyHoldMs && now >= line_.nextStreamMs(moving)) {
    const size_t textRoom = line_.queueRoom(now), room = line_.streamRoom(now);
    const RowChoice choice = room >= kLeastPartBytes ? RowChoice::Cut : RowChoice::WithinBudget;
    if (textRoom > 0 && narrow(textRoom, room, choice)) return true;
  }
  // Looked at again at the next wake-up the machine has anyway, or by
  // itself a little after it may go (whole, or a part of it).
  int64_t due = at;
  if (now < changedMs_ + LinePace::kCostlyHoldMs)
    due = std::min(due, changedMs_ + LinePace::kCostlyHoldMs);
  dueMs_ = std::max(due, now) + kWakeSlackMs;
  return false;
}

}  // namespace pc
