#include "platform/front/term_picture.h"

#include <algorithm>

namespace pc {

namespace {

using Look = TermLook;

// A move costs its bytes; a gap of a few cells may be cheaper written again.
constexpr int kLongestGapRewritten = 8;

// A blank shows no text: where only the colour of its text differs, a look
// shows it as well as its own. The graphic screen's blanks only, whose
// background is always set.
bool showsIn(const TermCell& cell, char32_t shown, const Look& own, const Look& in) {
  if (!cell.solid || shown != U' ' || own.reverse != in.reverse || own.bold != in.bold)
    return own == in;
  return own.reverse ? own.fg == in.fg : own.bg == in.bg;
}

// Moving part of a row pays for a few cells written again, not for one.
constexpr int kFewestCellsShifted = 3;
// The farthest a row's part is looked for to the right (terminal cells).
constexpr int kLongestShift = 8;

// What the terminal shows in the cells it left free: no cell of a picture.
constexpr TermCell kUnknownCell{static_cast<char32_t>(0xFFFFFFFF), 0xFF, 0xFF, true};

TermCell& cellAt(TermPicture& p, int col, int row) {
  return p.cells[static_cast<size_t>(row) * p.cols + col];
}

}  // namespace

std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | c >> 6);
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | c >> 12);
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | c >> 18);
    s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

TermPicture blankPicture(int cols, int rows) {
  TermPicture p;
  p.cols = cols > 0 ? cols : 0;
  p.rows = rows > 0 ? rows : 0;
  p.cells.assign(static_cast<size_t>(p.cols) * p.rows, TermCell{});
  return p;
}

void placePicture(TermPicture& onto, const TermPicture& what, int col0, int row0) {
  for (int r = 0; r < what.rows; ++r)
    for (int c = 0; c < what.cols; ++c)
      if (row0 + r >= 0 && row0 + r < onto.rows && col0 + c >= 0 && col0 + c < onto.cols)
        cellAt(onto, col0 + c, row0 + r) = what.at(c, r);
  if (what.cursorCol >= 0 && col0 + what.cursorCol < onto.cols &&
      row0 + what.cursorRow < onto.rows) {
    onto.cursorCol = col0 + what.cursorCol;
    onto.cursorRow = row0 + what.cursorRow;
    onto.solidCursor = what.solidCursor;
  }
}

void placeText(TermPicture& onto, int col, int row, const std::string& s) {
  if (row < 0 || row >= onto.rows) return;
  for (size_t i = 0; i < s.size() && col + static_cast<int>(i) < onto.cols; ++i)
    if (col + static_cast<int>(i) >= 0)
      cellAt(onto, col + static_cast<int>(i), row) = {static_cast<unsigned char>(s[i]), 7, 0};
}

std::string TermPainter::lookChange(const Look& from, const Look& to) const {
  if (to == from) return "";
  std::string full = caps_->plain;
  if (to.bold) full += caps_->bold;
  if (to.reverse) full += caps_->reverse;
  if (to.fg >= 0) full += caps_->foreground(to.fg);
  if (to.bg >= 0) full += caps_->background(to.bg);
  if (to.bold != from.bold || to.reverse != from.reverse) return full;
  // Only the colours differ: set those that change, going back to the
  // terminal's own first where one of them has to.
  std::string some;
  if ((to.fg < 0 && from.fg >= 0) || (to.bg < 0 && from.bg >= 0)) {
    if (caps_->defaultColours.empty()) return full;
    some = caps_->defaultColours;
    if (to.fg >= 0) some += caps_->foreground(to.fg);
    if (to.bg >= 0) some += caps_->background(to.bg);
  } else {
    if (to.fg != from.fg) some += caps_->foreground(to.fg);
    if (to.bg != from.bg) some += caps_->background(to.bg);
  }
  return some.size() < full.size() ? some : full;
}

std::string TermPainter::stepRight(const TermPicture& want, const TermCell* shownRow, int row,
                                   int atCol, int col, const Look& look) const {
  std::string best = caps_->moveTo(row, col);
  const std::string right = caps_->moveRight(col - atCol);
  if (!right.empty() && right.size() < best.size()) best = right;
  if (col - atCol > kLongestGapRewritten) return best;
  std::string again;
  for (int c = atCol; c < col; ++c) {
    const TermCell& cell = want.at(c, row);
    char32_t ch;
    const Look own = lookOf(cell, caps_->colours, &ch);
    if (!(cell == shownRow[c]) || !showsIn(cell, ch, own, look)) return best;
    again += utf8(ch);
  }
  return again.size() < best.size() ? again : best;
}

std::string TermPainter::moveFrom(const Pen& pen, const TermPicture& want, const TermCell* shownRow,
                                  int row, int col) const {
  if (pen.row == row && pen.col == col) return "";
  if (pen.row == row && pen.col >= 0 && col > pen.col)
    return stepRight(want, shownRow, row, pen.col, col, pen.look);
  std::string best = caps_->moveTo(row, col);
  // Moves from where the cursor is, unless it waits to wrap (where
  // terminals differ): left along the row, or down one and along.
  if (pen.row >= 0 && pen.col >= 0 && pen.col < want.cols) {
    if (row == pen.row) {
      const std::string left = caps_->moveLeft(pen.col - col);
      if (!left.empty() && left.size() < best.size()) best = left;
    } else if (row == pen.row + 1 && !caps_->down.empty() && caps_->down.size() < best.size()) {
      std::string down = caps_->down;
      if (col > pen.col) down += stepRight(want, shownRow, row, pen.col, col, pen.look);
      const std::string left = col < pen.col ? caps_->moveLeft(pen.col - col) : "";
      if (col < pen.col && left.empty()) down = best;
      down += left;
      if (down.size() < best.size()) best = down;
    }
  }
  // The start of the next row, and on from there.
  if (!caps_->nextLine.empty() && pen.row >= 0 && row == pen.row + 1 &&
      caps_->nextLine.size() < best.size()) {
    std::string down = caps_->nextLine;
    if (col > 0) down += stepRight(want, shownRow, row, 0, col, pen.look);
    if (down.size() < best.size()) best = down;
  }
  return best;
}

void TermPainter::paintRow(const TermPicture& want, int row, TermCell* shownRow, Pen& pen,
                           std::string& out, size_t limit) const {
  const TermCell* w = &want.cells[static_cast<size_t>(row) * want.cols];
  for (int c = 0; c < want.cols; ++c) {
    if (w[c] == shownRow[c]) continue;
    if (out.size() > limit) return;
    char32_t ch;
    Look l = lookOf(w[c], caps_->colours, &ch);
    // A blank of the graphic screen is written in the look in force where
    // that shows it, unless the cell after it changes the look anyway.
    if (!(l == pen.look) && showsIn(w[c], ch, l, pen.look)) {
      bool ownLook = false;
      if (c + 1 < want.cols && !(w[c + 1] == shownRow[c + 1])) {
        char32_t next;
        const Look nl = lookOf(w[c + 1], caps_->colours, &next);
        ownLook = !(nl == pen.look) && !showsIn(w[c + 1], next, nl, pen.look);
      }
      if (!ownLook) l = pen.look;
    }
    out += moveFrom(pen, want, shownRow, row, c);
    out += lookChange(pen.look, l);
    out += utf8(ch);
    shownRow[c] = w[c];
    pen = {row, c + 1, l};
  }
}

TermPainter::Shift TermPainter::bestShift(const TermPicture& want, int row,
                                          const TermCell* shownRow) const {
  Shift best;
  if (caps_->dch.empty()) return best;
  const TermCell* w = &want.cells[static_cast<size_t>(row) * want.cols];
  int bestSaved = kFewestCellsShifted - 1;
  for (int by = 1; by <= kLongestShift && by < want.cols; ++by) {
    int from = 0, saved = 0;
    for (int c = 0; c <= want.cols - by; ++c) {
      const bool same = c < want.cols - by && w[c] == shownRow[c + by];
      if (same) {
        if (!(w[c] == shownRow[c])) ++saved;
        continue;
      }
      if (saved > bestSaved) {
        bestSaved = saved;
        best = {by, from, c - 1};
      }
      from = c + 1;
      saved = 0;
    }
  }
  return best;
}

void TermPainter::shiftRow(const TermPicture& want, int row, const Shift& shift, TermCell* shownRow,
                           Pen& pen, std::string& out) const {
  deleteStep(want, row, shift, shownRow, pen, out);
  insertStep(want, row, shift, shownRow, pen, out);
}

void TermPainter::deleteStep(const TermPicture& want, int row, const Shift& shift,
                             TermCell* shownRow, Pen& pen, std::string& out) const {
  const int cols = want.cols, by = shift.by;
  out += moveFrom(pen, want, shownRow, row, shift.from);
  out += caps_->deleteChars(by);
  std::copy(shownRow + shift.from + by, shownRow + cols, shownRow + shift.from);
  std::fill(shownRow + cols - by, shownRow + cols, kUnknownCell);
  pen = {row, shift.from, pen.look};
}

void TermPainter::insertStep(const TermPicture& want, int row, const Shift& shift,
                             TermCell* shownRow, Pen& pen, std::string& out) const {
  const int cols = want.cols, by = shift.by;
  if (shift.to + by >= cols - 1) return;
  // What stood right of the part goes back where it was.
  out += moveFrom(pen, want, shownRow, row, shift.to + 1);
  out += caps_->insertChars(by);
  std::copy_backward(shownRow + shift.to + 1, shownRow + cols - by, shownRow + cols);
  std::fill(shownRow + shift.to + 1, shownRow + shift.to + 1 + by, kUnknownCell);
  pen = {row, shift.to + 1, pen.look};
}

std::string TermPainter::deletesFirst(const TermPicture& want, Pen& pen) {
  std::string out;
  const size_t cols = static_cast<size_t>(want.cols);
  auto rest = [&](int r) {
    TermCell* row = &before_[r * cols];
    const TermCell* w = &want.cells[r * cols];
    if (shifts_[r].by > 0) insertStep(want, r, shifts_[r], row, pen, out);
    if (!std::equal(w, w + cols, row)) paintRow(want, r, row, pen, out);
  };
  // The rows above the first moved one as they come, then down the moved
  // rows at the start of their parts, then down the rows again.
  int first = 0;
  while (first < want.rows && shifts_[first].by == 0) rest(first++);
  for (int r = first; r < want.rows; ++r)
    if (shifts_[r].by > 0) deleteStep(want, r, shifts_[r], &before_[r * cols], pen, out);
  for (int r = first; r < want.rows; ++r) rest(r);
  return out;
}

std::string TermPainter::paint(const TermPicture& want) {
  std::string out;
  const bool full = !valid_ || shown_.cols != want.cols || shown_.rows != want.rows;
  if (full) {
    out += caps_->plain + caps_->clearAll;
    shown_ = blankPicture(want.cols, want.rows);  // a cleared terminal shows blanks
    look_ = Look{};
  }
  Pen pen{-1, -1, look_};
  bool wrote = false;
  const size_t cols = static_cast<size_t>(want.cols);
  if (!full) before_.assign(shown_.cells.begin(), shown_.cells.end());
  shifts_.assign(static_cast<size_t>(want.rows), Shift{});
  int movedRows = 0;
  for (int r = 0; r < want.rows; ++r) {
    TermCell* shownRow = &shown_.cells[r * cols];
    const TermCell* w = &want.cells[r * cols];
    if (std::equal(w, w + cols, shownRow)) continue;
    // Moved first: writing the cells instead is given up as soon as it
    // costs more.
    const Shift shift = full ? Shift{} : bestShift(want, r, shownRow);
    std::string shifted;
    Pen shiftedPen = pen;
    if (shift.by > 0) {
      shiftedRow_.assign(shownRow, shownRow + cols);
      shiftRow(want, r, shift, shiftedRow_.data(), shiftedPen, shifted);
      paintRow(want, r, shiftedRow_.data(), shiftedPen, shifted);
    }
    plainRow_.assign(shownRow, shownRow + cols);
    Pen plainPen = pen;
    std::string plain;
    paintRow(want, r, plainRow_.data(), plainPen, plain,
             shift.by > 0 ? shifted.size() : std::string::npos);
    if (shift.by > 0 && shifted.size() < plain.size()) {
      plain.swap(shifted);
      plainRow_.swap(shiftedRow_);
      plainPen = shiftedPen;
      shifts_[r] = shift;
    }
    out += plain;
    std::copy(plainRow_.begin(), plainRow_.end(), shownRow);
    pen = plainPen;
    wrote = true;
    if (shifts_[r].by > 0) ++movedRows;
  }
  // Rows moved one under the other: the deletes at their starts first, one
  // line feed apart, then their ends, each a move down and back from the
  // last, where that is cheaper than going across each row twice.
  if (movedRows > 1) {
    Pen first{-1, -1, look_};
    std::string other = deletesFirst(want, first);
    if (other.size() < out.size()) {
      out.swap(other);
      shown_.cells.swap(before_);
      pen = first;
    }
  }
  look_ = pen.look;
  valid_ = true;
  const int cursor = want.cursorCol < 0 ? 0 : want.solidCursor ? 2 : 1;
  if (cursor &&
      (wrote || full || want.cursorRow != shown_.cursorRow || want.cursorCol != shown_.cursorCol))
    out += caps_->moveTo(want.cursorRow, want.cursorCol);
  if (cursor != shownCursor_ || full)
    out += cursor == 0 ? caps_->hideCursor : cursor == 2 ? caps_->blockCursor : caps_->showCursor;
  shownCursor_ = cursor;
  shown_.cursorRow = want.cursorRow;
  shown_.cursorCol = want.cursorCol;
  return out;
}

}  // namespace pc
