/*
 * Turns the machine's screen into a picture of terminal cells. Text screens map one to one from
 * the console's cells, whatever the zoom. Graphic screens are first copied into an image of
 * displayed colours, then each 8 by 8 block becomes a character where a glyph is recognised, or
 * braille dots where not. The last graphic image and its cells are kept between calls, so a later
 * call converts only the blocks whose pixels differ.
 */
#include "platform/front/screen_picture.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/console.h"
#include "platform/machine/cp437.h"
#include "platform/machine/graphics.h"

namespace pc {

namespace {

// The braille dot of column dx (0, 1) and row dy (0 .. 3) of a character.
constexpr uint8_t kBrailleDot[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// The colour most pixels of the rectangle have (the lower index on a tie),
// leaving out the colour skip (-1: none); -1 when every pixel is that colour.
int commonest(const IndexedImage& image, int x0, int y0, int w, int h, int skip) {
  int count[16] = {};
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) ++count[image.at(x, y) & 15];
  int best = -1;
  for (int c = 0; c < 16; ++c)
    if (c != skip && count[c] > 0 && (best < 0 || count[c] > count[best])) best = c;
  return best;
}

// Draws one 8 by 8 block as z.cols by z.rows braille characters, for pixels no single glyph can
// stand for.
void brailleCell(const IndexedImage& image, int x0, int y0, ZoomCells z, TermPicture& pic, int col0,
                 int row0) {
  // The background is chosen once for the whole block, so its terminal cells share it and no seams
  // show between them.
  const int bg = commonest(image, x0, y0, 8, 8, -1);
  // Pixels per dot: zoom 2 gives 2 by 2, zoom 3 gives 2 wide by 1 high, zoom 4 gives one pixel per
  // dot.
  const int dotW = 8 / (2 * z.cols), dotH = 8 / (4 * z.rows);
  for (int j = 0; j < z.rows; ++j)
    for (int i = 0; i < z.cols; ++i) {
      const int bx = x0 + i * 2 * dotW, by = y0 + j * 4 * dotH;
      uint8_t dots = 0;
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          // One differing pixel lights the dot, so thin lines survive when a dot covers several
          // pixels.
          bool lit = false;
          for (int y = by + dy * dotH; y < by + (dy + 1) * dotH && !lit; ++y)
            for (int x = bx + dx * dotW; x < bx + (dx + 1) * dotW && !lit; ++x)
              lit = image.at(x, y) != bg;
          if (lit) dots |= kBrailleDot[dy][dx];
        }
      // A cell has one foreground, so where several colours meet the commonest wins; -1 means no
      // dot was lit.
      const int fg = commonest(image, bx, by, 2 * dotW, 4 * dotH, bg);
      TermCell& t = pic.cells[static_cast<size_t>(row0 + j) * pic.cols + col0 + i];
      // A lit left column gives 0x01 + 0x02 + 0x04 + 0x40 = 0x47, so U+2847; without dots a plain
      // space is used.
      t.ch = dots ? static_cast<char32_t>(0x2800 + dots) : U' ';
      t.bg = static_cast<uint8_t>(bg);
      t.fg = static_cast<uint8_t>(fg < 0 ? bg : fg);
    }
}

}  // namespace

// Terminal columns and rows for each screen cell. brailleCell divides 8 by twice the columns and
// four times the rows, so both divisions must come out even. Zooms above 4 count as 4, those below
// 2 as 1.
ZoomCells zoomCells(int zoom) {
  switch (zoom) {
    case 2:
      return {2, 1};
    case 3:
      return {2, 2};
    case 4:
      return {4, 2};
    default:
      return zoom > 4 ? ZoomCells{4, 2} : ZoomCells{1, 1};
  }
}

IndexedImage screenImage() {
  const Console& c = console();
  if (graphicsActive()) {
    const int w = std::min(framebufferWidth(), c.viewCols * 8);
    const int h = std::min(framebufferHeight(), c.viewRows * 8);
    IndexedImage image(w, h);
    uint8_t shown[16];
    // Pixels are stored as displayed colours, so a change in what paletteIndex returns also shows
    // up as changed cells in sameCell.
    for (int colour = 0; colour < 16; ++colour) shown[colour] = paletteIndex(colour);
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = framebufferRow(y);
      for (int x = 0; x < w; ++x) image.at(x, y) = shown[row[x] & 15];
    }
    return image;
  }
  IndexedImage image(c.viewCols * 8, c.viewRows * 8);
  for (int r = 0; r < c.viewRows; ++r)
    for (int col = 0; col < c.viewCols; ++col) {
      uint16_t cell = cellAt(r, col);
      auto attr = static_cast<uint8_t>(cell >> 8);
      drawCell(image, col * 8, r * 8, static_cast<unsigned char>(cell & 0xFF), attrForeground(attr),
               attrBackground(attr));
    }
  return image;
}

namespace {

// The terminal cells of the screen cell (c, r) of the image. With several
// terminal cells a screen cell, a glyph that joins the cells beside it (a
// border line that happens to be '_', a box line) would show in the first
// alone, broken up: it is drawn as its pixels instead.
void cellCells(const IndexedImage& image, int c, int r, ZoomCells z, TermPicture& pic) {
  const int col0 = c * z.cols, row0 = r * z.rows;
  const auto g = glyphInCell(image, c * 8, r * 8);
  if (g && (z.cols * z.rows == 1 || !cp437JoinsNeighbours(g->ch))) {
    for (int j = 0; j < z.rows; ++j)
      for (int i = 0; i < z.cols; ++i) {
        // The first terminal cell carries the character; the others are spaces in the same
        // colours.
        TermCell& t = pic.cells[static_cast<size_t>(row0 + j) * pic.cols + col0 + i];
        t = {i == 0 && j == 0 ? cp437ToUnicode(g->ch) : U' ', g->fg, g->bg};
      }
  } else {
    brailleCell(image, c * 8, r * 8, z, pic, col0, row0);
  }
}

// Both images must have the same size; terminalPicture checks that before calling.
bool sameCell(const IndexedImage& a, const IndexedImage& b, int c, int r) {
  for (int y = r * 8; y < r * 8 + 8; ++y)
    if (std::memcmp(&a.pixels[static_cast<size_t>(y) * a.width + c * 8],
                    &b.pixels[static_cast<size_t>(y) * b.width + c * 8], 8) != 0)
      return false;
  return true;
}

// The screen as it was last turned into cells: only the cells whose pixels
// changed since are worked out again.
struct LastPicture {
  int zoom = 0;
  IndexedImage image{0, 0};
  TermPicture picture;
};

}  // namespace

TermPicture cellPicture(const IndexedImage& image, int zoom) {
  const ZoomCells z = zoomCells(zoom);
  // Pixels beyond the last whole 8 by 8 block are left out.
  const int cellCols = image.width / 8, cellRows = image.height / 8;
  TermPicture pic;
  pic.cols = cellCols * z.cols;
  pic.rows = cellRows * z.rows;
  pic.cells.resize(static_cast<size_t>(pic.cols) * pic.rows);
  for (int r = 0; r < cellRows; ++r)
    for (int c = 0; c < cellCols; ++c) cellCells(image, c, r, z, pic);
  return pic;
}

TermPicture terminalPicture(int zoom) {
  if (graphicsActive()) {
    // Image and cells are stored as a pair, so they still match after a spell in text mode, which
    // leaves them alone.
    static LastPicture last;
    IndexedImage image = screenImage();
    if (last.zoom != zoom || last.image.width != image.width || last.image.height != image.height) {
      last.picture = cellPicture(image, zoom);
      for (TermCell& cell : last.picture.cells) cell.solid = true;
      last.zoom = zoom;
    } else {
      const ZoomCells z = zoomCells(zoom);
      for (int r = 0; r < image.height / 8; ++r)
        for (int c = 0; c < image.width / 8; ++c)
          if (!sameCell(image, last.image, c, r)) {
            cellCells(image, c, r, z, last.picture);
            // Marked after cellCells, because its glyph branch assigns whole cells and solid with
            // them. At zoom 3, screen cell (r 2, c 5) covers rows 4 and 5, columns 10 and 11.
            for (int j = 0; j < z.rows; ++j)
              for (int i = 0; i < z.cols; ++i)
                last.picture
                    .cells[static_cast<size_t>(r * z.rows + j) * last.picture.cols + c * z.cols + i]
                    .solid = true;
          }
    }
    // Replaced only after the loop, which still compares against the old image.
    last.image = std::move(image);
    return last.picture;  // no cursor in graphics
  }
  const Console& c = console();
  TermPicture pic;
  pic.cols = c.viewCols;
  pic.rows = c.viewRows;
  pic.cells.resize(static_cast<size_t>(pic.cols) * pic.rows);
  for (int r = 0; r < pic.rows; ++r)
    for (int col = 0; col < pic.cols; ++col) {
      uint16_t cell = cellAt(r, col);
      auto attr = static_cast<uint8_t>(cell >> 8);
      pic.cells[static_cast<size_t>(r) * pic.cols + col] = {
          cp437ToUnicode(cell & 0xFF), attrForeground(attr), attrBackground(attr)};
    }
  // The console counts the cursor from 1, the picture from 0; a hidden cursor or one outside the
  // view leaves the picture's defaults.
  if (c.cursorType != NOCURSOR && c.curx >= 1 && c.curx <= pic.cols && c.cury >= 1 &&
      c.cury <= pic.rows) {
    pic.cursorCol = c.curx - 1;
    pic.cursorRow = c.cury - 1;
    pic.solidCursor = c.cursorType == SOLIDCURSOR;
  }
  return pic;
}

}  // namespace pc
