#include "app/create_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafile_state.h"
#include "core/model.h"
#include "platform/machine/clock.h"
#include "platform/machine/console.h"
#include "platform/machine/files.h"
#include "platform/machine/keyboard.h"
#include "screen/crt.h"
#include "screen/gen.h"

namespace {

constexpr int kNameRow = 6;
constexpr int kNameCol = 11;
constexpr int kMaxTyped = 8;

// The extension suffix starts with a blank: a proposed name puts its letter
// there, a typed name keeps it (the file layer drops it on disk).
const char* suffix() {
  static const std::string s = std::string(" .") + thisModel().dataExtension;
  return s.c_str();
}

const char* hintLine() {
  static const std::string s = std::string(" extension name ") + thisModel().dataExtension + " ";
  return s.c_str();
}

void beep() {
  pc::putch(7);
}

void drawLegends() {
  static const char* const kCreate[4] = {"F1", "CreateFile ", "F2", "Cancel"};
  static const char* const kOverwrite[2] = {"F3", "Overwrite"};
  genlabel(kCreate, 4, 10);
  genlabel(kOverwrite, 2, 11);
}

void drawDialog() {
  static const char* const kItems[1] = {"File : "};
  static const char* const kTitle[1] = {" Create File Menu "};
  genmenu(kItems, 1, kNameRow, 4, -1, 1, 1);
  gentitle(kTitle, 1, 1);
  drawLegends();
  int len = static_cast<int>(std::strlen(dat.directcurrent));
  if (len < 23) {
    writeitem("Current Directory", 3, 5, 7);
    writeitem(dat.directcurrent, 4, (23 - len) / 2 + 1, 7);
  }
}

// A name may be taken when no file of that name exists, or it is empty.
bool nameFree(const char* name) {
  pc::ffblk blk{};
  return pc::findfirst(name, &blk, pc::FA_NORMAL) != 0 || blk.ff_fsize == 0;
}

// MMDDHH, a letter A..Z in place of the suffix's blank. False when all 26 hold data.
bool proposeName(char* filename, const pc::date& today, const pc::time& now) {
  std::snprintf(filename, 14, "%02d%02d%02d%s", today.da_mon % 100, today.da_day % 100,
                now.ti_hour % 100, suffix());
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    filename[6] = letter;
    if (nameFree(filename)) return true;
  }
  return false;
}

void refuse() {
  frameBox(11, 15);
  writeitem(" File already exists", 12, 3, kReverseVideo);
  writeitem("   Enter new name   ", 13, 3, kReverseVideo);
  writeitem("   press any key    ", 14, 3, kReverseVideo);
  beep();
  readKey();
  blankRows(11, 15, 2, 22);
}

bool isNameChar(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The operator types a base name of one to eight letters and digits; Enter
// with at least one character is the only way out.
void enterName(char* filename) {
  blankRows(10, 11, 2, 21);
  writeitem(" type file name and ", 10, 3, 7);
  writeitem("press <ENTER> to end", 11, 3, 7);
  writeitem("  program will add  ", 13, 3, 7);
  writeitem(hintLine(), 14, 3, 7);
  writeitem("             ", kNameRow, kNameCol, 7);
  writeitem(">        <", kNameRow, kNameCol, kReverseVideo);
  frameGotoxy(kNameCol + 1, kNameRow);
  char name[kMaxTyped + 1] = {};
  int i = -1;
  for (;;) {
    int c = pc::getch();
    if (c == 0) {
      pc::getch();
    } else if (isNameChar(c)) {
      if (i + 1 >= kMaxTyped) {
        beep();
        continue;
      }
      // Shown as typed, stored in upper case: DOS names are upper case, and
      // the upload's catalogue and the PC tools expect them so.
      name[++i] = static_cast<char>(std::toupper(c));
      const char echo[2] = {static_cast<char>(c), 0};
      writeitem(echo, kNameRow, kNameCol + 1 + i, 7);
    } else if (c == pc::key::Backspace) {
      if (i < 0) {
        beep();
        continue;
      }
      writeitem(" ", kNameRow, kNameCol + 1 + i, kReverseVideo);
      name[i--] = 0;
      frameGotoxy(kNameCol + 1 + i + 1, kNameRow);
    } else if (c == pc::key::Enter) {
      if (i < 0) {
        beep();
        continue;
      }
      std::snprintf(filename, 14, "%s%s", name, suffix());
      writeitem("            ", kNameRow, kNameCol, 7);
      writeitem(filename, kNameRow, kNameCol, 7);
      blankRows(10, 14, 3, 20);
      drawLegends();
      return;
    }
  }
}

// Creates the file empty. On failure the previous data file stays current,
// so that nothing later takes the failed name for a created file.
void createFile(const char* filename) {
  dat.fileptr = pc::fopen(filename, "w+b");
  if (!dat.fileptr) {
    writeitem("CANNOT CREATE", 7, 2, kReverseVideo);
    pc::delay(1000);
    return;
  }
  writeitem("FILE CREATED", 7, 7, 7);
  std::snprintf(dat.datafile, sizeof dat.datafile, "%s", filename);
  pc::delay(500);
  pc::fclose(dat.fileptr);
  dat.fileptr = nullptr;
}

}  // namespace

void setfilename() {
  pc::date today{};
  pc::time now{};
  pc::getdate(&today);
  pc::gettime(&now);
  drawDialog();
  char filename[14] = {};
  int exists = 1;
  if (proposeName(filename, today, now)) {
    writeitem(filename, kNameRow, kNameCol, 7);
  } else {
    writeitem("ERROR", kNameRow, kNameCol, 7);
    exists = -1;
  }
  for (;;) {
    int key;
    bool extended;
    if (exists == -1) {
      exists = 1;
      key = pc::key::F3;
      extended = true;
    } else {
      key = readKey(&extended);
    }
    if (!extended) continue;
    if (key == pc::key::F1) {
      if (nameFree(filename)) {
        createFile(filename);
        return;
      }
      refuse();
      exists = -1;
    } else if (key == pc::key::F2) {
      return;
    } else if (key == pc::key::F3) {
      enterName(filename);
    }
  }
}
