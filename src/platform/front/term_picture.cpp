#include "platform/front/term_picture.h"

#include <algorithm>
#include <iterator>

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

// A cell as a terminal without colours shows it: light grey (or white,
// bold) on black, or reverse video; cells that look the same there are the
// same cell (a blank is a blank, bold or not).
TermCell withoutColours(const TermCell& cell) {
  char32_t ch;
  const Look look = lookOf(cell, 0, &ch);
  return {ch,
          static_cast<uint8_t>(look.reverse              ? 0
                               : look.bold && ch != U' ' ? 15
                                                         : 7),
          static_cast<uint8_t>(look.reverse ? 7 : 0), false};
}

// The blank most cells of the picture are, where a cleared terminal can show
// it: the terminal's own blank, or where clearing fills in the background
// in force, any blank without bold or reverse video.
TermCell clearedBlank(const TermPicture& want, const TermCaps& caps) {
  if (!caps.erasesInColour || caps.colours == 0) return TermCell{};
  struct Count {
    TermCell cell;
    size_t n;
  };
  Count seen[4] = {};
  size_t kinds = 0;
  for (const TermCell& c : want.cells) {
    if (c.ch != U' ') continue;
    size_t k = 0;
    while (k < kinds && !(seen[k].cell == c)) ++k;
    if (k == kinds) {
      if (kinds == std::size(seen)) continue;
      seen[kinds++] = {c, 0};
    }
    ++seen[k].n;
  }
  TermCell best{};
  size_t most = 0;
  for (size_t k = 0; k < kinds; ++k) {
    char32_t ch;
    const Look look = lookOf(seen[k].cell, caps.colours, &ch);
    if (ch == U' ' && !look.reverse && !look.bold && seen[k].n > most)
      best = seen[k].cell, most = seen[k].n;
  }
  return best;
}

// A cell of text changes there: a character other than a braille pattern or
// a blank is written or erased, or changes its look.
bool textChanges(const TermCell& want, const TermCell& shown) {
  auto isText = [](char32_t c) { return c != U' ' && (c < 0x2800 || c > 0x28FF); };
  return !(want == shown) && (isText(want.ch) || isText(shown.ch));
}
}  // namespace

std::vector<size_t> textBytes(const TermPicture& want, const TermPicture& shown,
                              const std::vector<size_t>& rowBytes) {
  std::vector<size_t> text(static_cast<size_t>(want.rows), 0);
  if (shown.cols != want.cols || shown.rows != want.rows || rowBytes.size() != text.size())
    return text;
  const size_t cols = static_cast<size_t>(want.cols);
  for (size_t r = 0; r < text.size(); ++r) {
    size_t changed = 0, texts = 0;
    for (size_t i = r * cols; i < (r + 1) * cols; ++i) {
      changed += !(want.cells[i] == shown.cells[i]);
      texts += textChanges(want.cells[i], shown.cells[i]);
    }
    if (texts > 0) text[r] = std::max<size_t>(1, rowBytes[r] * texts / changed);
  }
  return text;
}

RowsChosen rowsWithin(const std::vector<size_t>& rowBytes, const std::vector<size_t>& textBytes,
                      size_t textBudget, size_t budget, int* next, RowChoice choice) {
  const int n = static_cast<int>(rowBytes.size());
  RowsChosen chosen;
  size_t used = 0;
  for (int r = 0; r < n; ++r)
    if (textBytes[r] > 0 && used + textBytes[r] <= textBudget) {
      chosen.text.push_back(r);
      used += textBytes[r];
    }
  const int from = n > 0 ? ((*next % n) + n) % n : 0;
  int firstLeft = -1;  // the first row in turn that did not fit
  for (int i = 0; i < n && choice != RowChoice::TextOnly; ++i) {
    const int r = (from + i) % n;
    const size_t cost = rowBytes[r] - std::min(rowBytes[r], textBytes[r]);
    if (cost == 0 || textBytes[r] > 0) continue;
    if (used + cost > budget) {
      if (firstLeft < 0) firstLeft = r;
      continue;
    }
    chosen.other.push_back(r);
    used += cost;
    *next = r + 1;
  }
  if (choice == RowChoice::Cut && chosen.other.empty() && firstLeft >= 0 && used < budget) {
    chosen.cut = firstLeft;
    chosen.cutShare = static_cast<double>(budget - used) / static_cast<double>(rowBytes[firstLeft]);
    *next = firstLeft;  // the rest of it next time
  }
  if (chosen.text.empty() && chosen.other.empty() && chosen.cut < 0 &&
      choice == RowChoice::TextOnly) {
    // The cheapest text, so that painting moves on.
    int best = -1;
    for (int r = 0; r < n; ++r)
      if (textBytes[r] > 0 && (best < 0 || textBytes[r] < textBytes[best])) best = r;
    if (best >= 0) chosen.text.push_back(best);
  }
  std::sort(chosen.other.begin(), chosen.other.end());
  return chosen;
}

void takeRowPart(TermPicture& onto, const TermPicture& want, int row, double share) {
  const size_t cols = static_cast<size_t>(want.cols);
  const size_t start = static_cast<size_t>(row) * cols;
  size_t differ = 0;
  for (size_t i = start; i < start + cols; ++i) differ += !(want.cells[i] == onto.cells[i]);
  size_t take = std::max<size_t>(1, static_cast<size_t>(share * static_cast<double>(differ)));
  for (size_t i = start; i < start + cols && take > 0; ++i)
    if (!(want.cells[i] == onto.cells[i])) {
      onto.cells[i] = want.cells[i];
      --take;
    }
}

void takeText(TermPicture& onto, const TermPicture& want, const std::vector<int>& rows) {
  const size_t cols = static_cast<size_t>(want.cols);
  for (int r : rows)
    for (size_t i = r * cols; i < (r + 1) * cols; ++i)
      if (textChanges(want.cells[i], onto.cells[i])) onto.cells[i] = want.cells[i];
  onto.cursorCol = want.cursorCol;
  onto.cursorRow = want.cursorRow;
  onto.solidCursor = want.solidCursor;
}

void takeRows(TermPicture& onto, const TermPicture& want, const std::vector<int>& rows) {
  const size_t cols = static_cast<size_t>(want.cols);
  for (int r : rows)
    std::copy(want.cells.begin() + static_cast<long>(r * cols),
              want.cells.begin() + static_cast<long>((r + 1) * cols),
              onto.cells.begin() + static_cast<long>(r * cols));
  onto.cursorCol = want.cursorCol;
  onto.cursorRow = want.cursorRow;
  onto.solidCursor = want.solidCursor;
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

void TermPainter::changeLook(Pen& pen, const Look& to, std::string& out) const {
  const std::string change = lookChange(pen.look, to);
  const std::string& plain = caps_->plain;
  if (!plain.empty() && change.compare(0, plain.size(), plain) == 0) pen.acs = -1;
  out += change;
  pen.look = to;
}

void TermPainter::putChar(char32_t ch, int& acs, std::string& out) const {
  const TermCharset& set = caps_->charset;
  if (set.utf8()) {
    out += utf8(ch);
    return;
  }
  const TermGlyph g = set.glyph(ch);
  if (acs != static_cast<int>(g.lineDrawing)) {
    out += g.lineDrawing ? caps_->lineDrawingOn : caps_->lineDrawingOff;
    acs = g.lineDrawing;
  }
  set.append(out, g);
}

std::string TermPainter::stepRight(const TermPicture& want, const TermCell* shownRow, int row,
                                   int atCol, int col, const Look& look, int acs) const {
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
    const int before = acs;
    putChar(ch, acs, again);
    if (acs != before) return best;  // the set in force must stay what the pen says
  }
  return again.size() < best.size() ? again : best;
}

std::string TermPainter::moveFrom(const Pen& pen, const TermPicture& want, const TermCell* shownRow,
                                  int row, int col) const {
  if (pen.row == row && pen.col == col) return "";
  if (pen.row == row && pen.col >= 0 && col > pen.col)
    return stepRight(want, shownRow, row, pen.col, col, pen.look, pen.acs);
  std::string best = caps_->moveTo(row, col);
  // Moves from where the cursor is, unless it waits to wrap (where
  // terminals differ): left along the row, or down one and along.
  if (pen.row >= 0 && pen.col >= 0 && pen.col < want.cols) {
    if (row == pen.row) {
      const std::string left = caps_->moveLeft(pen.col - col);
      if (!left.empty() && left.size() < best.size()) best = left;
    } else if (row == pen.row + 1 && !caps_->down.empty() && caps_->down.size() < best.size()) {
      std::string down = caps_->down;
      if (col > pen.col) down += stepRight(want, shownRow, row, pen.col, col, pen.look, pen.acs);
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
    if (col > 0) down += stepRight(want, shownRow, row, 0, col, pen.look, pen.acs);
    if (down.size() < best.size()) best = down;
  }
  return best;
}

void TermPainter::paintRow(const TermPicture& want, int row, TermCell* shownRow, Pen& pen,
                           std::string& out, size_t limit) const {
  const TermCell* w = &want.cells[static_cast<size_t>(row) * want.cols];
  for (int c = 0; c < want.cols; ++c) {
    if (w[c] == shownRow[c]) continue;
    if (untouchable(want, row, c)) {
      putLastCell(want, row, shownRow, pen, out);
      continue;
    }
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
    changeLook(pen, l, out);
    putChar(ch, pen.acs, out);
    shownRow[c] = w[c];
    pen.row = row;
    pen.col = c + 1;
  }
}

void TermPainter::putLastCell(const TermPicture& want, int row, TermCell* shownRow, Pen& pen,
                              std::string& out) const {
  const int c = want.cols - 1;
  const TermCell* w = &want.cells[static_cast<size_t>(row) * want.cols];
  shownRow[c] = w[c];  // where it cannot be put, it is left as it is
  const std::string& insert = caps_->insertChars(1);
  if (c < 1 || insert.empty()) return;
  // Written in the column before it, pushed into it by a blank inserted
  // there, and the column before written again.
  for (int at : {c, c - 1}) {
    char32_t ch;
    const Look l = lookOf(w[at], caps_->colours, &ch);
    out += moveFrom(pen, want, shownRow, row, c - 1);
    changeLook(pen, l, out);
    putChar(ch, pen.acs, out);
    pen.row = row;
    pen.col = c;
    if (at == c) {
      out += caps_->moveTo(row, c - 1) + insert;
      pen.col = c - 1;
    }
  }
  shownRow[c - 1] = w[c - 1];
}

TermPainter::Shift TermPainter::bestShift(const TermPicture& want, int row,
                                          const TermCell* shownRow) const {
  Shift best;
  if (caps_->dch.empty()) return best;
  const TermCell* w = &want.cells[static_cast<size_t>(row) * want.cols];
  // A move saves only cells that change: a row with fewer has none worth it.
  int changed = 0;
  for (int c = 0; c < want.cols && changed < kFewestCellsShifted; ++c)
    changed += !(w[c] == shownRow[c]);
  if (changed < kFewestCellsShifted) return best;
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
  pen.row = row;
  pen.col = shift.from;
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
  pen.row = row;
  pen.col = shift.to + 1;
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

bool TermPainter::mostRowsChange(const TermPicture& want) const {
  const size_t cols = static_cast<size_t>(want.cols);
  int changed = 0;
  for (int r = 0; r < want.rows; ++r)
    changed += !std::equal(want.cells.begin() + static_cast<long>(r * cols),
                           want.cells.begin() + static_cast<long>((r + 1) * cols),
                           shown_.cells.begin() + static_cast<long>(r * cols));
  return changed * 2 > want.rows;
}

bool TermPainter::clearingIsCheaper(const TermPicture& want, const TermCell& blank) const {
  size_t changed = 0, drawn = 0;
  for (size_t i = 0; i < want.cells.size(); ++i) {
    changed += !(want.cells[i] == shown_.cells[i]);
    drawn += !(want.cells[i] == blank);
  }
  return changed > static_cast<size_t>(want.cols) && drawn * 2 < changed;
}

std::string TermPainter::paint(const TermPicture& wanted) {
  const TermPicture* wp = &wanted;
  if (caps_->colours == 0) {
    plain_.cols = wanted.cols;
    plain_.rows = wanted.rows;
    plain_.cursorCol = wanted.cursorCol;
    plain_.cursorRow = wanted.cursorRow;
    plain_.solidCursor = wanted.solidCursor;
    plain_.cells.resize(wanted.cells.size());
    std::transform(wanted.cells.begin(), wanted.cells.end(), plain_.cells.begin(), withoutColours);
    wp = &plain_;
  }
  const TermPicture& want = *wp;
  std::string out;
  bool full = !valid_ || shown_.cols != want.cols || shown_.rows != want.rows;
  // Another screen, or one mostly blank where the terminal shows something
  // else: cleared in the blank most of it is, then only the rest written.
  TermCell blank{};
  if (full || mostRowsChange(want)) {
    blank = clearedBlank(want, *caps_);
    if (!full) full = clearingIsCheaper(want, blank);
  }
  if (full) {
    out += caps_->plain;
    look_ = Look{};
    acs_ = -1;
    char32_t ch;
    const Look fill = lookOf(blank, caps_->colours, &ch);
    Pen filled{-1, -1, look_, acs_};
    changeLook(filled, fill, out);
    look_ = fill;
    acs_ = filled.acs;
    out += caps_->clearAll;
    shown_ = blankPicture(want.cols, want.rows);
    std::fill(shown_.cells.begin(), shown_.cells.end(), blank);
  }
  cleared_ = full;
  clearedIn_ = blank;
  rowBytes_.assign(static_cast<size_t>(want.rows), 0);
  Pen pen{-1, -1, look_, acs_};
  bool wrote = false;
  const size_t cols = static_cast<size_t>(want.cols);
  if (!full) before_.assign(shown_.cells.begin(), shown_.cells.end());
  shifts_.assign(static_cast<size_t>(want.rows), Shift{});
  int movedRows = 0;
  for (int r = 0; r < want.rows; ++r) {
    TermCell* shownRow = &shown_.cells[r * cols];
    const TermCell* w = &want.cells[r * cols];
    if (std::equal(w, w + cols, shownRow)) continue;
    const size_t before = out.size();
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
    rowBytes_[r] = out.size() - before;
    std::copy(plainRow_.begin(), plainRow_.end(), shownRow);
    pen = plainPen;
    wrote = true;
    if (shifts_[r].by > 0) ++movedRows;
  }
  // Rows moved one under the other: the deletes at their starts first, one
  // line feed apart, then their ends, each a move down and back from the
  // last, where that is cheaper than going across each row twice.
  if (movedRows > 1) {
    Pen first{-1, -1, look_, acs_};
    std::string other = deletesFirst(want, first);
    if (other.size() < out.size()) {
      out.swap(other);
      shown_.cells.swap(before_);
      pen = first;
    }
  }
  look_ = pen.look;
  acs_ = pen.acs;
  valid_ = true;
  moved_ = std::any_of(shifts_.begin(), shifts_.end(), [](const Shift& s) { return s.by > 0; });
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
