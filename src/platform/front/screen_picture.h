// The one picture of the field computer's screen that the terminal and the
// PNG screenshots are both drawn from, so that they never disagree: the
// visible part of the framebuffer in graphics mode, the visible text cells
// drawn with the CGA glyphs otherwise.
//
// On a terminal, text mode is one terminal cell a screen cell. In graphics
// mode each 8 x 8 cell that holds exactly a glyph of the font in two colours
// is drawn as that character (in the top left terminal cell of its block),
// any other cell as braille dots of its pixels, 2 x 4 dots a terminal cell.
// With more than one terminal cell a screen cell, a glyph drawn out to the
// cell's edges (box lines, blocks, '_', the pictures of control codes,
// cp437JoinsNeighbours) is drawn as its dots too, so that it stays whole.
// The zoom sets how many terminal cells a screen cell gets:
//
//   zoom  terminal cells  pixels a dot  Allegro (320 x 200)  Pro4000 (192 x 128)
//   1     1 x 1           4 x 2         40 x 25              24 x 16
//   2     2 x 1           2 x 2         80 x 25              48 x 16
//   3     2 x 2           2 x 1         80 x 50              48 x 32
//   4     4 x 2           1 x 1         160 x 50             96 x 32
//
// A dot is lit when any of its pixels differs from the cell's background,
// the colour most of the cell's pixels have.
#pragma once
#include <vector>

#include "platform/machine/font8x8.h"

namespace pc {

// The visible screen, one CGA palette index (0-15) a pixel.
IndexedImage screenImage();

// One terminal cell: a character in colours fg on bg (CGA palette indexes).
// A solid cell is drawn in exactly its colours; otherwise light grey on
// black may be shown in the terminal's own colours (text screens then read
// as the terminal's text does). The graphic screen is solid: it brings its
// own black background, as the field computer's display did, so that its
// white curves never fall on a light terminal background.
struct TermCell {
  char32_t ch = U' ';
  uint8_t fg = 7, bg = 0;
  bool solid = false;
  bool operator==(const TermCell&) const = default;
};

struct TermPicture {
  int cols = 0, rows = 0;
  std::vector<TermCell> cells;         // row by row
  int cursorCol = -1, cursorRow = -1;  // 0-based; -1 when no cursor is shown
  bool solidCursor = false;
  const TermCell& at(int col, int row) const {
    return cells[static_cast<size_t>(row) * cols + col];
  }
};

// Terminal cells a screen cell gets at a zoom (1 to 4; others are clamped).
struct ZoomCells {
  int cols, rows;
};
ZoomCells zoomCells(int zoom);

// The terminal cells of an image of palette indexes (its sides multiples of 8).
TermPicture cellPicture(const IndexedImage& image, int zoom);

// The terminal cells of the screen as it is now.
TermPicture terminalPicture(int zoom);

}  // namespace pc
