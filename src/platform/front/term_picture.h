// What the whole terminal shows, as a picture of terminal cells (the field
// computer's screen from terminalPicture(), the status line, blank margins),
// and the painter that brings the terminal from one picture to the next with
// the fewest bytes, in one write.
#pragma once
#include <string>

#include "platform/front/screen_picture.h"
#include "platform/front/term_caps.h"

namespace pc {

// A blank picture of cols x rows terminal cells, without a cursor.
TermPicture blankPicture(int cols, int rows);
// Puts what at (col0, row0) of onto, with its cursor; what is cut at the edges.
void placePicture(TermPicture& onto, const TermPicture& what, int col0, int row0);
// ASCII text from (col, row), cut at the right edge.
void placeText(TermPicture& onto, int col, int row, const std::string& s);

// How a cell is shown: the terminal's attributes and colour numbers.
struct TermLook {
  bool reverse = false, bold = false;
  int fg = -1, bg = -1;  // the terminal's colour numbers; -1: its own
  bool operator==(const TermLook&) const = default;
};

class TermPainter {
 public:
  explicit TermPainter(const TermCaps* caps) : caps_(caps) {}
  // The terminal's own picture cannot be trusted: the next paint redraws all.
  void invalidate() { valid_ = false; }
  // The bytes that turn what the terminal shows into want (empty: nothing to do).
  // The attributes in force are kept from one paint to the next, so that a
  // change writes only what differs; every paint ends with the cursor placed.
  std::string paint(const TermPicture& want);

 private:
  // The fewest bytes from the look in force to `to`.
  std::string lookChange(const TermLook& to) const;
  // The fewest bytes that take the cursor from (row, atCol) to (row, col):
  // a move, or the cells in between written again as they are.
  std::string stepRight(const TermPicture& want, int row, int atCol, int col) const;

  const TermCaps* caps_;
  TermPicture shown_;
  TermLook look_;  // in force on the terminal (after a full paint: plain)
  bool valid_ = false;
  int shownCursor_ = -2;  // 0 hidden, 1 normal, 2 solid; -2 unknown
};

std::string utf8(char32_t c);

}  // namespace pc
