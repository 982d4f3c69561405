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
  // What the terminal shows (after the last paint, as the painter sees it).
  const TermPicture& shown() const { return shown_; }
  // What the last paint wrote for each row of its picture (0 for a row it
  // left as it was), and whether it began by clearing the terminal, in the
  // blank clearedIn().
  const std::vector<size_t>& rowBytes() const { return rowBytes_; }
  bool cleared() const { return cleared_; }
  // Whether the last paint had the terminal move parts of rows (a plot in motion).
  bool moved() const { return moved_; }
  const TermCell& clearedIn() const { return clearedIn_; }

 private:
  // Where the terminal's cursor stands (row -1: not known; col the number of
  // columns: waiting to wrap after the last one) and the look in force.
  // acs: whether the terminal is in its line-drawing set (-1: not known,
  // as after the attributes were reset, which may take it out).
  struct Pen {
    int row = -1, col = -1;
    TermLook look;
    int acs = -1;
  };
  // A part of a row, columns from..to, that shows what the terminal shows
  // by columns to the right.
  struct Shift {
    int by = 0, from = 0, to = -1;
  };

  // The fewest bytes from the look in force to `to`.
  std::string lookChange(const TermLook& from, const TermLook& to) const;
  // Changes the pen's look to `to`, and says when that may have taken the
  // terminal out of its line-drawing set.
  void changeLook(Pen& pen, const TermLook& to, std::string& out) const;
  // Appends a character as the terminal's set has it, switching into or out
  // of the line-drawing set where it must.
  void putChar(char32_t ch, int& acs, std::string& out) const;
  // Puts the bottom right cell of a terminal that scrolls when it is
  // written, without writing it: its character is written in the column
  // before and pushed into it by an insert (where the terminal has none,
  // the cell stays as it is).
  void putLastCell(const TermPicture& want, int row, TermCell* shownRow, Pen& pen,
                   std::string& out) const;
  // Whether the cell must never be written: the bottom right one, where
  // writing it scrolls the screen.
  bool untouchable(const TermPicture& want, int row, int col) const {
    return caps_->lastCellScrolls && row == want.rows - 1 && col == want.cols - 1;
  }
  // The fewest bytes that take the cursor from the pen to (row, col) of a
  // row the terminal shows as shownRow.
  std::string moveFrom(const Pen& pen, const TermPicture& want, const TermCell* shownRow, int row,
                       int col) const;
  // The fewest bytes that take the cursor from (row, atCol) to (row, col):
  // a move, or the cells in between written again as they are.
  std::string stepRight(const TermPicture& want, const TermCell* shownRow, int row, int atCol,
                        int col, const TermLook& look, int acs) const;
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
  // Whether clearing the terminal in blank and writing the rest of want
  // costs fewer cells than writing those that changed; worth asking only
  // where most rows change (another screen).
  bool mostRowsChange(const TermPicture& want) const;
  bool clearingIsCheaper(const TermPicture& want, const TermCell& blank) const;

  const TermCaps* caps_;
  TermPicture shown_;
  TermLook look_;  // in force on the terminal (after a full paint: plain)
  int acs_ = -1;   // in the line-drawing set (Pen::acs)
  bool valid_ = false;
  int shownCursor_ = -2;  // 0 hidden, 1 normal, 2 solid; -2 unknown
  // A paint's working room: a copy of the painter keeps its own, which it
  // reuses, instead of taking over the other's.
  template <typename T>
  struct Scratch : std::vector<T> {
    Scratch() = default;
    Scratch(const Scratch&) : std::vector<T>() {}
    Scratch& operator=(const Scratch&) { return *this; }
    Scratch(Scratch&&) = default;
    Scratch& operator=(Scratch&&) = default;
  };
  Scratch<TermCell> plainRow_, shiftedRow_;  // rows tried both ways
  Scratch<TermCell> before_;                 // what the terminal showed before a paint
  Scratch<Shift> shifts_;                    // the rows' parts moved in a paint
  struct ScratchPicture : TermPicture {
    ScratchPicture() = default;
    ScratchPicture(const ScratchPicture&) : TermPicture() {}
    ScratchPicture& operator=(const ScratchPicture&) { return *this; }
    ScratchPicture(ScratchPicture&&) = default;
    ScratchPicture& operator=(ScratchPicture&&) = default;
  };
  ScratchPicture plain_;  // the picture as a terminal without colours shows it
  Scratch<size_t> rowBytes_;
  bool cleared_ = false;
  bool moved_ = false;
  TermCell clearedIn_;
};

// A paint that costs more than the line can take now goes a part at a time.
// What the text of each row of want costs, a share of what the row costs in
// a paint of the whole (TermPainter::rowBytes) by its cells: the cells that
// change text against shown (a character other than a braille pattern or a
// blank written or erased, or its look changed), the values, states,
// dialogs and menus the operator reads, which go first; 0 for a row whose
// text does not change.
std::vector<size_t> textBytes(const TermPicture& want, const TermPicture& shown,
                              const std::vector<size_t>& rowBytes);
// The rows to paint: the text of rows first, in screen order, as much as
// fits in textBudget bytes; then, unless TextOnly, the others (rows that
// change by their dots and blanks alone) in turn within what budget leaves
// after the text, by what each costs, from row *next on, which is moved on
// past the last of them taken. Where none of those fits, with Cut the one
// whose turn it is goes in part (its first cells, as much as the budget
// leaves), so that every row is drawn in the end; where nothing fits at all
// and TextOnly, the cheapest text. In screen order.
enum class RowChoice { TextOnly, WithinBudget, Cut };
struct RowsChosen {
  std::vector<int> text, other;
  int cut = -1;         // a row to paint in part, or -1
  double cutShare = 0;  // the share of its changed cells to paint
};
RowsChosen rowsWithin(const std::vector<size_t>& rowBytes, const std::vector<size_t>& textBytes,
                      size_t textBudget, size_t budget, int* next, RowChoice choice);
// Puts these rows of want into onto (both of the same size), with want's
// cursor; takeText puts only their text (the cells textBytes counts), and
// leaves their dots and the blanks whose colour alone changes for later.
void takeRows(TermPicture& onto, const TermPicture& want, const std::vector<int>& rows);
void takeText(TermPicture& onto, const TermPicture& want, const std::vector<int>& rows);
// Puts that share of the cells of a row of want that differ from onto into
// it, from the left (at least one).
void takeRowPart(TermPicture& onto, const TermPicture& want, int row, double share);

}  // namespace pc
