#include "screen/crt.h"

#include "platform/machine/bios.h"
#include "platform/machine/console.h"

namespace {
// The box characters by box type 0..4: corners, horizontal, vertical.
const unsigned char kUl[5] = {0xC9, 0xDA, 0xDB, 0xD5, 0xD6};
const unsigned char kUr[5] = {0xBB, 0xBF, 0xDB, 0xB8, 0xB7};
const unsigned char kBl[5] = {0xC8, 0xC0, 0xDB, 0xD4, 0xD3};
const unsigned char kBr[5] = {0xBC, 0xD9, 0xDB, 0xBE, 0xBD};
const unsigned char kHz[5] = {0xCD, 0xC4, 0xDB, 0xCD, 0xC4};
const unsigned char kVt[5] = {0xBA, 0xB3, 0xDB, 0xB3, 0xBA};

// Attribute in the high byte, character in the low: attribute 7 with 'A' (0x41) gives 0x0741.
uint16_t cellOf(int attr, unsigned char ch) {
  return static_cast<uint16_t>((attr & 0xFF) << 8 | ch);
}
}  // namespace

void CrtPokew(int row, int col, uint16_t cell) {
  // puttext expects the character byte before the attribute, so 0x0741 is sent as 0x41, 0x07.
  unsigned char buf[2] = {static_cast<unsigned char>(cell & 0xFF),
                          static_cast<unsigned char>(cell >> 8)};
  pc::puttext(col + 1, row + 1, col + 1, row + 1, buf);
}

void CrtBox(int type, int attr, unsigned top, unsigned left, unsigned bottom, unsigned right) {
  if (type < 0 || type > 4) type = 0;
  const uint16_t ul = cellOf(attr, kUl[type]), ur = cellOf(attr, kUr[type]);
  const uint16_t bl = cellOf(attr, kBl[type]), br = cellOf(attr, kBr[type]);
  const uint16_t hz = cellOf(attr, kHz[type]), vt = cellOf(attr, kVt[type]);
  CrtPokew(static_cast<int>(top), static_cast<int>(left), ul);
  CrtPokew(static_cast<int>(top), static_cast<int>(right), ur);
  CrtPokew(static_cast<int>(bottom), static_cast<int>(left), bl);
  CrtPokew(static_cast<int>(bottom), static_cast<int>(right), br);
  for (unsigned c = left + 1; c < right; ++c) {
    CrtPokew(static_cast<int>(top), static_cast<int>(c), hz);
    CrtPokew(static_cast<int>(bottom), static_cast<int>(c), hz);
  }
  for (unsigned r = top + 1; r < bottom; ++r) {
    CrtPokew(static_cast<int>(r), static_cast<int>(left), vt);
    CrtPokew(static_cast<int>(r), static_cast<int>(right), vt);
  }
}

void DrawBox(int top, int left, int bottom, int right) {
  CrtBox(0, 7, static_cast<unsigned>(top), static_cast<unsigned>(left),
         static_cast<unsigned>(bottom), static_cast<unsigned>(right));
}

void CrtFillBox(uint16_t cell, int top, int left, int bottom, int right) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) CrtPokew(r, c, cell);
}

// Both corners are included and each cell takes two bytes, so buf needs rows * columns * 2: 60
// bytes for 3 rows of 10.
void CrtPeekBox(void* buf, int top, int left, int bottom, int right) {
  pc::gettext(left + 1, top + 1, right + 1, bottom + 1, buf);
}

void CrtPokeBox(const void* buf, int top, int left, int bottom, int right) {
  pc::puttext(left + 1, top + 1, right + 1, bottom + 1, buf);
}

void CrtEeop() {
  pc::text_info ti;
  pc::gettextinfo(&ti);
  pc::clreol();
  int x = pc::wherex(), y = pc::wherey();
  for (int r = y + 1; r <= ti.screenheight; ++r) {
    pc::gotoxy(1, r);
    pc::clreol();
  }
  pc::gotoxy(x, y);
}

void CrtScroll(int lines, int upper, int left, int lower, int right, int attr) {
  pc::REGS r{};
  r.h.ah = lines >= 0 ? 0x06 : 0x07;
  // A count of 0 makes the BIOS blank the whole window, which is how a one-row window is handled.
  // Otherwise the sign only picks the direction: -2 becomes function 0x07, down, with a count of
  // 2.
  r.h.al = static_cast<uint8_t>(upper < lower ? (lines >= 0 ? lines : -lines) : 0);
  r.h.ch = static_cast<uint8_t>(upper);
  r.h.cl = static_cast<uint8_t>(left);
  r.h.dh = static_cast<uint8_t>(lower);
  r.h.dl = static_cast<uint8_t>(right);
  r.h.bh = static_cast<uint8_t>(attr);
  pc::int86(0x10, &r, &r);
}

void CrtHideCursor() {
  pc::setcursortype(pc::NOCURSOR);
}
void CrtShowCursor() {
  pc::setcursortype(pc::NORMALCURSOR);
}
