#include "platform/front/term_picture.h"

#include "platform/machine/font8x8.h"

namespace pc {

namespace {

// Relative brightness of a CGA colour (0..1000).
int luminance(uint8_t colour) {
  uint32_t rgb = kCgaPalette[colour & 15];
  return static_cast<int>(
      (299 * (rgb >> 16 & 0xFF) + 587 * (rgb >> 8 & 0xFF) + 114 * (rgb & 0xFF)) / 255);
}

// How a cell is shown: in the computer's colours where the terminal has
// colours, with bold and reverse video otherwise. A background lighter than
// the text is reverse video either way, so that highlighted items look the
// same on both; the terminal's own colours stand for light grey text on
// black, except in solid cells. Text in the colour of its background is not
// shown.
using Look = TermLook;

int terminalColour(uint8_t cga, bool asText, bool solid, int colours) {
  if (!solid && (asText ? cga == 7 : cga == 0)) return -1;
  // CGA order (blue first) to the terminal's (red first), bright ones above 7.
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int c = kAnsi[cga & 7];
  return (cga & 8) && colours >= 16 ? c + 8 : c;
}

Look lookOf(const TermCell& cell, int colours, char32_t* shown) {
  Look look;
  *shown = cell.ch;
  look.reverse = luminance(cell.bg) > luminance(cell.fg);
  if (cell.fg == cell.bg) {
    *shown = U' ';
    look.reverse = cell.bg != 0;
  }
  if (!look.reverse && (cell.fg & 8) && colours < 16) look.bold = true;
  if (colours >= 8) {
    // Reverse video swaps the colours back.
    const uint8_t text = look.reverse ? cell.bg : cell.fg, back = look.reverse ? cell.fg : cell.bg;
    look.fg = terminalColour(text, true, cell.solid, colours);
    look.bg = terminalColour(back, false, cell.solid, colours);
  }
  return look;
}

// A move costs its bytes; a gap of a few cells may be cheaper written again.
constexpr int kLongestGapRewritten = 8;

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

std::string TermPainter::lookChange(const Look& to) const {
  if (to == look_) return "";
  std::string full = caps_->plain;
  if (to.bold) full += caps_->bold;
  if (to.reverse) full += caps_->reverse;
  if (to.fg >= 0) full += caps_->foreground(to.fg);
  if (to.bg >= 0) full += caps_->background(to.bg);
  if (to.bold != look_.bold || to.reverse != look_.reverse) return full;
  // Only the colours differ: set those that change, going back to the
  // terminal's own first where one of them has to.
  std::string some;
  if ((to.fg < 0 && look_.fg >= 0) || (to.bg < 0 && look_.bg >= 0)) {
    if (caps_->defaultColours.empty()) return full;
    some = caps_->defaultColours;
    if (to.fg >= 0) some += caps_->foreground(to.fg);
    if (to.bg >= 0) some += caps_->background(to.bg);
  } else {
    if (to.fg != look_.fg) some += caps_->foreground(to.fg);
    if (to.bg != look_.bg) some += caps_->background(to.bg);
  }
  return some.size() < full.size() ? some : full;
}

std::string TermPainter::stepRight(const TermPicture& want, int row, int atCol, int col) const {
  std::string best = caps_->moveTo(row, col);
  const std::string right = caps_->moveRight(col - atCol);
  if (!right.empty() && right.size() < best.size()) best = right;
  if (col - atCol > kLongestGapRewritten) return best;
  std::string again;
  for (int c = atCol; c < col; ++c) {
    char32_t ch;
    if (!(lookOf(want.at(c, row), caps_->colours, &ch) == look_)) return best;
    again += utf8(ch);
  }
  return again.size() < best.size() ? again : best;
}

std::string TermPainter::paint(const TermPicture& want) {
  std::string out;
  const bool full = !valid_ || shown_.cols != want.cols || shown_.rows != want.rows;
  if (full) {
    out += caps_->plain + caps_->clearAll;
    shown_ = blankPicture(want.cols, want.rows);  // a cleared terminal shows blanks
    look_ = Look{};
  }
  int atRow = -1, atCol = -1;  // where the terminal's cursor stands after the last write
  bool wrote = false;
  for (int r = 0; r < want.rows; ++r)
    for (int c = 0; c < want.cols; ++c) {
      const TermCell& w = want.at(c, r);
      if (w == shown_.at(c, r)) continue;
      char32_t ch;
      const Look l = lookOf(w, caps_->colours, &ch);
      if (r == atRow && c > atCol)
        out += stepRight(want, r, atCol, c);
      else if (r != atRow || c != atCol)
        out += caps_->moveTo(r, c);
      out += lookChange(l);
      look_ = l;
      out += utf8(ch);
      cellAt(shown_, c, r) = w;
      atRow = r;
      atCol = c + 1;
      // After the last column the cursor waits to wrap: place it anew.
      if (atCol == want.cols) atRow = -1;
      wrote = true;
    }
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
