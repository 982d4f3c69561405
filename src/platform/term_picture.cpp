/*
 * Builds a picture of character cells and turns it into the terminal output that shows it.
 * pictureFromConsole() and TermPicture::text() fill the cells; TermPainter::paint() compares them
 * with its record of the screen and returns only the differences. That record is updated as the
 * string is built, so the caller must send every returned string whole and in order.
 */
#include "platform/term_picture.h"

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/font8x8.h"

namespace pc {

namespace {

// Relative brightness of a CGA colour (0..1000).
int luminance(uint8_t colour) {
  uint32_t rgb = kCgaPalette[colour & 15];
  // The weights add up to 1000, so white (255 in each part) gives 1000 and black 0.
  return static_cast<int>(
      (299 * (rgb >> 16 & 0xFF) + 587 * (rgb >> 8 & 0xFF) + 114 * (rgb & 0xFF)) / 255);
}

// A cell on a terminal that may have no colours: bright text is bold, a
// background lighter than the text is reverse video, text in the colour of
// its background is not shown.
enum Style { kPlain = 0, kBold = 1, kReverse = 2 };

int styleOf(const TermCell& c, char32_t* shown) {
  *shown = c.ch;
  if (c.fg == c.bg) {
    *shown = U' ';
    // Hidden text on a coloured background becomes a reversed blank, so the coloured area still
    // shows.
    return c.bg != 0 ? kReverse : kPlain;
  }
  // Reverse wins over bold: bright text on a still lighter background is only reversed.
  if (luminance(c.bg) > luminance(c.fg)) return kReverse;
  return c.fg & 8 ? kBold : kPlain;
}

}  // namespace

// Encodes by range, six bits to each following byte: U+2588 becomes E2 96 88.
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

void TermPicture::reset(int c, int r) {
  cols = c > 0 ? c : 0;
  rows = r > 0 ? r : 0;
  cells.assign(static_cast<size_t>(cols * rows), TermCell{});
  // A negative row means no visible cursor, which is what paint() tests.
  cursorRow = cursorCol = -1;
  blockCursor = false;
}

void TermPicture::text(int row, int col, const std::string& s, uint8_t fg, uint8_t bg) {
  if (row < 0 || row >= rows) return;
  // Clips at both sides: "ABCD" at column -2 puts C in column 0. Each byte becomes one cell, with
  // no decoding.
  for (size_t i = 0; i < s.size() && col + static_cast<int>(i) < cols; ++i)
    if (col + static_cast<int>(i) >= 0)
      at(row, col + static_cast<int>(i)) = {static_cast<unsigned char>(s[i]), fg, bg};
}

void pictureFromConsole(TermPicture& out, int row0, int col0) {
  const Console& c = console();
  for (int r = 0; r < c.viewRows && row0 + r < out.rows; ++r)
    for (int col = 0; col < c.viewCols && col0 + col < out.cols; ++col) {
      uint16_t cell = cellAt(r, col);
      uint8_t attr = static_cast<uint8_t>(cell >> 8);
      out.at(row0 + r, col0 + col) = {cp437ToUnicode(static_cast<unsigned char>(cell & 0xFF)),
                                      attrForeground(attr), attrBackground(attr)};
    }
  // Console positions count from 1, hence the - 1 below. A hidden cursor leaves out's cursor
  // fields untouched, so reset() out beforehand.
  if (c.cursorType != NOCURSOR && c.curx >= 1 && c.curx <= c.viewCols && c.cury >= 1 &&
      c.cury <= c.viewRows) {
    out.cursorRow = row0 + c.cury - 1;
    out.cursorCol = col0 + c.curx - 1;
    out.blockCursor = c.cursorType == SOLIDCURSOR;
  }
}

std::string TermPainter::paint(const TermPicture& want) {
  std::string out;
  const bool full = !valid_ || shown_.cols != want.cols || shown_.rows != want.rows;
  if (full) {
    out += caps_->plain + caps_->clearAll;
    shown_.reset(want.cols, want.rows);  // a cleared terminal shows blanks
  }
  int style = kPlain;
  int atRow = -1, atCol = -1;  // where the terminal's cursor stands after the last write
  bool cursorMoved = false;
  for (int r = 0; r < want.rows; ++r)
    for (int c = 0; c < want.cols; ++c) {
      const TermCell& w = want.at(r, c);
      if (w == shown_.at(r, c)) continue;
      char32_t ch;
      int st = styleOf(w, &ch);
      if (r != atRow || c != atCol) out += caps_->moveTo(r, c);
      if (st != style) {
        // Going through plain drops the old style, so bold never lingers under reverse.
        out += caps_->plain;
        if (st == kBold) out += caps_->bold;
        if (st == kReverse) out += caps_->reverse;
        style = st;
      }
      out += utf8(ch);
      shown_.at(r, c) = w;
      atRow = r;
      atCol = c + 1;
      // After the last column the cursor waits to wrap: place it anew.
      if (atCol == want.cols) atRow = -1;
      cursorMoved = true;
    }
  if (style != kPlain) out += caps_->plain;
  valid_ = true;
  // 0 is hidden, 1 normal, 2 block.
  const int cursor = want.cursorRow < 0 ? 0 : want.blockCursor ? 2 : 1;
  // Writing cells drags the terminal's cursor along, so it is put back even when its wanted place
  // is unchanged.
  if (cursor && (cursorMoved || full || want.cursorRow != shown_.cursorRow ||
                 want.cursorCol != shown_.cursorCol))
    out += caps_->moveTo(want.cursorRow, want.cursorCol);
  if (cursor != shownCursor_ || full)
    out += cursor == 0 ? caps_->hideCursor : cursor == 2 ? caps_->blockCursor : caps_->showCursor;
  shownCursor_ = cursor;
  shown_.cursorRow = want.cursorRow;
  shown_.cursorCol = want.cursorCol;
  return out;
}

}  // namespace pc
