// What the terminal shows, as a picture of terminal cells (a character, a
// foreground and a background colour), and the painter that brings the
// terminal from one picture to the next with the fewest bytes, in one write.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/term_caps.h"

namespace pc {

struct TermCell {
  char32_t ch = U' ';
  uint8_t fg = 7, bg = 0;  // CGA colours
  bool operator==(const TermCell&) const = default;
};

struct TermPicture {
  int cols = 0, rows = 0;
  std::vector<TermCell> cells;
  int cursorRow = -1, cursorCol = -1;  // -1: hidden
  bool blockCursor = false;

  void reset(int c, int r);
  TermCell& at(int row, int col) { return cells[static_cast<size_t>(row * cols + col)]; }
  const TermCell& at(int row, int col) const {
    return cells[static_cast<size_t>(row * cols + col)];
  }
  // ASCII text from (row, col), cut at the right edge.
  void text(int row, int col, const std::string& s, uint8_t fg = 7, uint8_t bg = 0);
};

// The field computer's visible screen as terminal cells, from row0, col0 of
// the picture: one cell a console cell, with the console's cursor. (The
// graphics framebuffer turns its 8x8 cells into characters here.)
void pictureFromConsole(TermPicture& out, int row0, int col0);

class TermPainter {
 public:
  explicit TermPainter(const TermCaps* caps) : caps_(caps) {}
  // The terminal's own picture cannot be trusted: the next paint redraws all.
  void invalidate() { valid_ = false; }
  // The bytes that turn what the terminal shows into want (empty: nothing to do).
  std::string paint(const TermPicture& want);

 private:
  const TermCaps* caps_;
  TermPicture shown_;
  bool valid_ = false;
  int shownCursor_ = -2;  // 0 hidden, 1 normal, 2 block; -2 unknown
};

std::string utf8(char32_t c);

}  // namespace pc
