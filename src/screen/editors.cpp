#include "screen/editors.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/geometry.h"
#include "platform/machine/console.h"
#include "platform/machine/keyboard.h"
#include "screen/gen.h"

namespace {

constexpr int kFieldWidth = 9;     // short texts are filled with blanks to this width
constexpr int kBlankWidth = 10;    // cells a finished field is blanked over
constexpr size_t kEntryCopy = 15;  // how much of the entry text Esc brings back

void beep() {
  pc::putch(7);
}

// Waits for one key. Extended keys are kept apart from typed characters, so
// that "H" typed into a name is a letter, not Up.
int nextKey(bool* extended) {
  return readKey(extended);
}

bool isDigit(int c) {
  return c >= '0' && c <= '9';
}
bool isLetter(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool accepts(int type, int c, int pos) {
  switch (type) {
    case kFieldName:
      return isLetter(c) || isDigit(c) || c == '.' || c == '-';
    case kFieldSigned:
    case kFieldNonZero:
      return isDigit(c) || c == '.' || (c == '-' && pos == 0);
    case kFieldPositive:
      return isDigit(c) || c == '.';
    default:
      return false;
  }
}

// The check made when a field is left with Enter, Up, Down or F1. The value
// is that of the text as it will be stored, up to its first blank, so that a
// number typed after a leading blank cannot pass and then be cut away.
bool valid(int type, const char* text) {
  if (type != kFieldNonZero && type != kFieldPositive) return true;
  std::string stored(text, std::strcspn(text, " "));
  double value = std::atof(stored.c_str());
  return type == kFieldNonZero ? value != 0 : value > 0;
}

void blankField(int row, int col) {
  char blanks[kBlankWidth + 1];
  std::memset(blanks, ' ', kBlankWidth);
  blanks[kBlankWidth] = 0;
  writeitem(blanks, row, col, 7);
}

void finish(char* text, int row, int col) {
  text[std::strcspn(text, " ")] = 0;
  blankField(row, col);
}

void showField(const char* text, int pos, int row, int col) {
  writeitem(text, row, col, kReverseVideo);
  writech(text, pos, row, col + pos, 7);
}

// Removes text[at]; the rest moves left and a blank enters at the end, so
// the field keeps its length (and its terminator) whatever that length is.
void removeAt(char* text, int at, int len) {
  std::memmove(text + at, text + at + 1, static_cast<size_t>(len - at - 1));
  text[len - 1] = ' ';
}

// EditTime's cursor steps skip the separators at positions 2 and 5.
int stepRight(int pos) {
  return pos == 1 ? 3 : pos == 4 ? 6 : pos + 1;
}
int stepLeft(int pos) {
  return pos == 3 ? 1 : pos == 6 ? 4 : pos - 1;
}

}  // namespace

void writech(const char* text, int index, int row, int col, int attr) {
  pc::gotoxy(col + geo.colmove, row + geo.rowmove);
  pc::textattr(attr);
  pc::putch(static_cast<unsigned char>(text[index]));
  pc::textattr(7);
}

void drawNameRows(const char (*names)[22], int first, int firstRow, int col, int rows,
                  int highlighted) {
  for (int r = 0; r < rows; ++r) {
    // A slot filled to its end without a terminator still shows only its own 22 bytes.
    const char* name = names[first + r];
    const void* end = std::memchr(name, 0, sizeof names[0]);
    std::string shown(name, end ? static_cast<const char*>(end) - name : sizeof names[0]);
    pc::gotoxy(col + geo.colmove, firstRow + r + geo.rowmove);
    if (r == highlighted) {
      pc::textattr(kReverseVideo);
      pc::cputs(shown.c_str());
      pc::textattr(7);
    } else {
      pc::cputs(shown.c_str());
    }
  }
}

int EditString(char* text, int row, int col, int context, int type) {
  char entry[kEntryCopy + 1];
  std::strncpy(entry, text, kEntryCopy);
  entry[kEntryCopy] = 0;

  int len = static_cast<int>(std::strlen(text));
  if (len < kFieldWidth) {
    std::memset(text + len, ' ', static_cast<size_t>(kFieldWidth - len));
    text[kFieldWidth] = 0;
    len = kFieldWidth;
  }

  int pos = 0;
  showField(text, pos, row, col);
  for (;;) {
    bool ext = false;
    const int k = nextKey(&ext);
    if (ext) {
      switch (k) {
        case pc::key::Left:
          if (pos > 0) {
            writech(text, pos, row, col + pos, kReverseVideo);
            --pos;
            writech(text, pos, row, col + pos, 7);
          } else {
            beep();
          }
          break;
        case pc::key::Right:
          if (pos < len - 1) {
            writech(text, pos, row, col + pos, kReverseVideo);
            ++pos;
            writech(text, pos, row, col + pos, 7);
          } else {
            beep();
          }
          break;
        case pc::key::Del:
          removeAt(text, pos, len);
          showField(text, pos, row, col);
          break;
        case pc::key::Up:
        case pc::key::Down:
          if (!valid(type, text)) {
            beep();
            break;
          }
          finish(text, row, col);
          if (context == -2) return kEditEnter;
          return k == pc::key::Up ? kEditUp : kEditDown;
        case pc::key::F1:
          if (!valid(type, text)) {
            beep();
            break;
          }
          finish(text, row, col);
          return kEditF1;
        case pc::key::F2:
          finish(text, row, col);
          return kEditF2;
        default:
          break;
      }
      continue;
    }
    switch (k) {
      case pc::key::Backspace:
        if (pos > 0) {
          removeAt(text, pos - 1, len);
          --pos;
          showField(text, pos, row, col);
        }
        break;
      case pc::key::Esc:
        std::strcpy(text, entry);
        blankField(row, col);
        writeitem(text, row, col, kReverseVideo);
        return kEditEsc;
      case pc::key::Enter:
        if (!valid(type, text)) {
          beep();
          break;
        }
        finish(text, row, col);
        return kEditEnter;
      default:
        if (!accepts(type, k, pos)) break;
        text[pos] = static_cast<char>(k);
        writech(text, pos, row, col + pos, kReverseVideo);
        if (pos < len - 1) ++pos;
        writech(text, pos, row, col + pos, 7);
        break;
    }
  }
}

int EditTime(char* text, int row, int col) {
  const std::string entry(text);
  const int len = static_cast<int>(entry.size());
  auto restore = [&] { std::memcpy(text, entry.c_str(), entry.size() + 1); };

  int pos = 0;
  if (len > 0) writech(text, pos, row, col + pos, 7);
  for (;;) {
    bool ext = false;
    const int k = nextKey(&ext);
    if (!ext) {
      // Digits only; a step that would leave a text of an unusual length stays put.
      if (!isDigit(k) || len == 0) continue;
      text[pos] = static_cast<char>(k);
      writech(text, pos, row, col + pos, kReverseVideo);
      if (pos < len - 1 && stepRight(pos) < len) pos = stepRight(pos);
      writech(text, pos, row, col + pos, 7);
      continue;
    }
    switch (k) {
      case pc::key::Right:
        if (pos < len - 1 && stepRight(pos) < len) {
          writech(text, pos, row, col + pos, kReverseVideo);
          pos = stepRight(pos);
          writech(text, pos, row, col + pos, 7);
        } else {
          beep();
        }
        break;
      case pc::key::Left:
        if (pos > 0) {
          writech(text, pos, row, col + pos, kReverseVideo);
          pos = stepLeft(pos);
          writech(text, pos, row, col + pos, 7);
        } else {
          beep();
        }
        break;
      case pc::key::F1:
        return 1;
      case pc::key::F2:
      case pc::key::Up:
      case pc::key::Down:
        restore();
        return 0;
      default:
        break;
    }
  }
}
