// The View Files and Delete Files menus: the data file list with a highlight
// that scrolls beyond the eleven rows on screen, reading the lines it lacks
// from the list file by their offset.
#include <cstring>

#include "core/geometry.h"
#include "files/file_list.h"
#include "files/file_screens.h"
#include "platform/machine/console.h"
#include "platform/machine/files.h"
#include "platform/machine/keyboard.h"
#include "screen/crt.h"
#include "screen/editors.h"
#include "screen/gen.h"

namespace {

constexpr int kRows = 11;     // list rows on screen
constexpr int kFirstRow = 3;  // frame row of the first
constexpr int kListCol = 2;

// Row i of fn holds list line ind1 + i, so ind2 - ind1 + 1 stays equal to nrows, and current stays
// within 0 to nrows - 1. Scrolling has to move fn, ind1 and ind2 together.
struct FileMenu {
  int what = 0;
  pc::FILE* list = nullptr;
  int nfiles = 0;
  int nrows = 0;
  char fn[kRows][22] = {};
  int current = 0;         // highlighted row (and index in fn)
  int ind1 = 1, ind2 = 1;  // list lines held in fn, from 1
};

void beep() {
  pc::putch(7);
}

// Line k of the list into an entry; a line that cannot be read shows blank.
void readEntry(FileMenu& m, int k, char* slot) {
  char entry[kListEntry + 1];
  if (!readListLine(m.list, k, entry)) std::memset(entry, ' ', kListEntry), entry[kListEntry] = 0;
  std::memcpy(slot, entry, kListEntry + 1);
}

void loadFirst(FileMenu& m) {
  m.nrows = m.nfiles < kRows ? m.nfiles : kRows;
  for (int i = 0; i < m.nrows; ++i) readEntry(m, i + 1, m.fn[i]);
  m.current = 0;
  m.ind1 = 1;
  m.ind2 = m.nrows;
}

void drawList(const FileMenu& m) {
  drawNameRows(m.fn, 0, kFirstRow, kListCol, m.nrows, m.current);
}

void drawMenu(const FileMenu& m) {
  static const char arrows[3] = {24, 25, 0};
  static const char* const kTitle[2][1] = {{" View Files "}, {" Delete Files "}};
  const char* const kLegend[2][6] = {{arrows, "Select ", "F1", "View ", "F2", "Exit"},
                                     {arrows, "Select", "F1", "Delete", "F2", "Exit"}};
  genmenu(nullptr, 0, 0, 0, -1, 1, 1);
  writeitem("Name             Size", 2, 2, 7);
  gentitle(kTitle[m.what], 1, 1);
  genlabel(kLegend[m.what], 6, 15);
  drawList(m);
}

void moveUp(FileMenu& m) {
  if (m.current > 0) {
    writeitem(m.fn[m.current], kFirstRow + m.current, kListCol, 7);
    --m.current;
    writeitem(m.fn[m.current], kFirstRow + m.current, kListCol, kReverseVideo);
  } else if (m.ind1 == 1) {
    beep();
  } else {
    // The rows overlap, hence memmove. The last row drops out and row 0 is free for the line
    // before ind1.
    std::memmove(m.fn[1], m.fn[0], sizeof m.fn[0] * static_cast<size_t>(m.nrows - 1));
    readEntry(m, m.ind1 - 1, m.fn[0]);
    --m.ind1;
    --m.ind2;
    drawList(m);
  }
}

void moveDown(FileMenu& m) {
  if (m.current < m.nrows - 1) {
    writeitem(m.fn[m.current], kFirstRow + m.current, kListCol, 7);
    ++m.current;
    writeitem(m.fn[m.current], kFirstRow + m.current, kListCol, kReverseVideo);
  } else if (m.ind2 == m.nfiles) {
    beep();
  } else {
    std::memmove(m.fn[0], m.fn[1], sizeof m.fn[0] * static_cast<size_t>(m.nrows - 1));
    readEntry(m, m.ind2 + 1, m.fn[m.nrows - 1]);
    ++m.ind1;
    ++m.ind2;
    drawList(m);
  }
}

void view(FileMenu& m) {
  char name[kNameField + 1];
  // The name field goes over with its padding, as viewfile cuts the trailing blanks itself.
  std::memcpy(name, m.fn[m.current], kNameField);
  name[kNameField] = 0;
  viewfile(name);
  drawMenu(m);
}

void cantDelete(const char* name) {
  char line[21];
  const int len = static_cast<int>(std::strlen(name));
  // Centres the name in 20 columns: 8 characters get 6 blanks before them and a field of 14 for
  // name and padding.
  std::snprintf(line, sizeof line, "%*s%-*s", (20 - len) / 2, "", 20 - (20 - len) / 2, name);
  messageBox(11, "   Cannot delete    ", line, "   press any key    ");
}

// Returns false when the last data file has gone (or the list with it).
bool confirmDelete(FileMenu& m) {
  beep();
  DrawBox(geo.rowmove + 8, geo.colmove + 2, geo.rowmove + 12, geo.colmove + 21);
  char field[19];
  // The precision stops at the name field, leaving out the size: 3 + 12 + 3 makes the 18 columns
  // of the box.
  std::snprintf(field, sizeof field, "   %.12s   ", m.fn[m.current]);
  writeitem("    Delete file   ", 10, 4, kReverseVideo);
  writeitem(field, 11, 4, kReverseVideo);
  writeitem("  (Y)es     (N)o  ", 12, 4, kReverseVideo);
  const int k = pc::getch();
  // The second code must be taken here, or the menu loop would read it as a key of its own.
  if (k == 0) pc::getch();  // an extended key means no
  if (k != 'Y' && k != 'y') {
    blankRows(9, 13, 2, 21);
    drawList(m);
    return true;
  }
  char name[kNameField + 1];
  // Taken before loadFirst refills fn. The list is closed next because create_filename writes that
  // file anew.
  entryFileName(m.fn[m.current], name);
  pc::fclose(m.list);
  m.list = nullptr;
  const bool gone = pc::unlink(name) == 0;
  if (!gone) cantDelete(name);
  // Rebuilt even when the delete failed; the highlight then returns to the first line.
  const int n = create_filename(dataFilePattern(), 1);
  if (n == 0) return false;
  m.list = pc::fopen(kListFile, "r");
  if (!m.list) return false;
  m.nfiles = n;
  loadFirst(m);
  drawMenu(m);
  return true;
}

}  // namespace

int viewdeletefiles(int what) {
  FileMenu m;
  // Any nonzero value means Delete, which keeps what a valid index into the title and legend
  // tables.
  m.what = what ? 1 : 0;
  m.nfiles = create_filename(dataFilePattern(), 1);
  if (m.nfiles == 0) return 0;
  m.list = pc::fopen(kListFile, "r");
  if (!m.list) {
    messageBox(11, " Cannot read list   ", "   of data files    ", "   press any key    ");
    return 0;
  }
  loadFirst(m);
  drawMenu(m);
  for (;;) {
    switch (readKey()) {
      case pc::key::Up:
        moveUp(m);
        break;
      case pc::key::Down:
        moveDown(m);
        break;
      case pc::key::Enter:
      case pc::key::F1:
        if (m.what == 0) {
          view(m);
        } else if (!confirmDelete(m)) {
          // Null here, as confirmDelete closed the list and got no new one open.
          if (m.list) pc::fclose(m.list);
          return 0;
        }
        break;
      case pc::key::F2:
        pc::fclose(m.list);
        pc::unlink(kListFile);
        return 1;
      default:
        break;
    }
  }
}
