// What the whole terminal shows, as a picture of terminal cells (the field
// computer's screen from terminalPicture(), the status line, blank margins),
// and the painter that brings the terminal from one picture to the next with
// the fewest bytes, in one write.
#pragma once
#include <string>
#include <vector>

#include "platform/front/screen_picture.h"
#include "platform/front/term_caps.h"
#include "platform/front/term_look.h"

namespace pc {

// A blank picture of cols x rows terminal cells, without a cursor.
TermPicture blankPicture(int cols, int rows);
// Puts what at (col0, row0) of onto, with its cursor; what is cut at the edges.
void placePicture(TermPicture& onto, const TermPicture& what, int col0, int row0);
// ASCII text from (col, row), cut at the right edge.
void placeText(TermPicture& onto, int col, int row, const std::string& s);

class TermPainter {
 public:
  explicit TermPainter(const TermCaps* caps) : caps_(caps) {}
  // The terminal's own picture cannot be trusted: the next paint redraws all.
  void invalidate() { valid_ = false; }
  // The bytes that turn what the terminal shows into want (empty: nothing to do).
  // The attributes in force are kept from one paint to the next, so that a
  // change writes only what differs; every paint ends with the cursor placed.
  // A row whose content moved left (a scrolling plot) is moved by the
  // terminal where it can delete and insert characters and that is cheaper
  // than writing the cells again; rows moved one under the other have their
  // deletes done first, down the rows, where moving down and left makes
  // that cheaper.
  std::string paint(const TermPicture& want);

 private:
  // Where the terminal's cursor stands (row -1: not known; col the number of
  // columns: waiting to wrap after the last one) and the look in force.
  struct Pen {
    int row = -1, col = -1;
    TermLook look;
  };
  // A part of a row, columns from..to, that shows what the terminal shows
  // by columns to the right.
  struct Shift {
    int by = 0, from = 0, to = -1;
  };

  // The fewest bytes from the look in force to `to`.
  std::string lookChange(const TermLook& from, const TermLook& to) const;
  // The fewest bytes that take the cursor from the pen to (row, col) of a
  // row the terminal shows as shownRow.
  std::string moveFrom(const Pen& pen, const TermPicture& want, const TermCell* shownRow, int row,
                       int col) const;
  // The fewest bytes that take the cursor from (row, atCol) to (row, col):
  // a move, or the cells in between written again as they are.
  std::string stepRight(const TermPicture& want, const TermCell* shownRow, int row, int atCol,
                        int col, const TermLook& look) const;
  // Writes the cells of the row that differ from shownRow, which then shows
  // want; or gives up (shownRow and pen part way) once out is longer than limit.
  void paintRow(const TermPicture& want, int row, TermCell* shownRow, Pen& pen, std::string& out,
                size_t limit = std::string::npos) const;
  // The part of the row that moving it saves the most cells of (by 0: none).
  Shift bestShift(const TermPicture& want, int row, const TermCell* shownRow) const;
  // Moves that part on the terminal and in shownRow; the cells it leaves
  // free are unknown.
  void shiftRow(const TermPicture& want, int row, const Shift& shift, TermCell* shownRow, Pen& pen,
                std::string& out) const;
  // The two halves of a move: the delete at the part's start, and the
  // insert after its end that puts back what stood right of it.
  void deleteStep(const TermPicture& want, int row, const Shift& shift, TermCell* shownRow,
                  Pen& pen, std::string& out) const;
  void insertStep(const TermPicture& want, int row, const Shift& shift, TermCell* shownRow,
                  Pen& pen, std::string& out) const;
  // The paint just worked out row by row done in another order: every
  // row's delete first, then the inserts and the cells, from before_ (which
  // then shows want) and the pen at the paint's start.
  std::string deletesFirst(const TermPicture& want, Pen& pen);

  const TermCaps* caps_;
  TermPicture shown_;
  TermLook look_;  // in force on the terminal (after a full paint: plain)
  bool valid_ = false;
  int shownCursor_ = -2;  // 0 hidden, 1 normal, 2 solid; -2 unknown
  // A paint's working room: a copy of the painter keeps its own, which it
  // reuses, instead of taking over the other's.
  template <typename T>
  struct Scratch : std::vector<T> {
    Scratch() = default;
    Scratch(const Scratch&) {}
    Scratch& operator=(const Scratch&) { return *this; }
    Scratch(Scratch&&) = default;
    Scratch& operator=(Scratch&&) = default;
  };
  Scratch<TermCell> plainRow_, shiftedRow_;  // rows tried both ways
  Scratch<TermCell> before_;                 // what the terminal showed before a paint
  Scratch<Shift> shifts_;                    // the rows' parts moved in a paint
};

std::string utf8(char32_t c);

}  // namespace pc
