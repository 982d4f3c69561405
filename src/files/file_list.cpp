#include "files/file_list.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/model.h"
#include "platform/machine/console.h"
#include "screen/gen.h"

namespace {

void noDataFiles() {
  messageBox(11, "No data files found ", "    press any key   ", "     to continue    ");
}

// A list that could not be written would hand the PC a broken catalogue:
// there is none then, and the operator is told.
void listNotWritten() {
  pc::unlink(kListFile);
  messageBox(11, " Cannot write list  ", "   of data files    ", "   press any key    ");
}

// A data file of a billion bytes or more does not fit the size field: it is
// left out of the list (so that every line keeps its 23 bytes), and the
// operator is told so of each such file.
void tooLarge(const char* name) {
  char line[21];
  const int len = static_cast<int>(std::strlen(name));
  std::snprintf(line, sizeof line, "%*s%-*s", (20 - len) / 2, "", 20 - (20 - len) / 2, name);
  messageBox(11, "  File too large:   ", line, "   press any key    ");
}

}  // namespace

const char* dataFilePattern() {
  static const std::string pattern = std::string("*.") + thisModel().dataExtension;
  return pattern.c_str();
}

int create_filename(const char* pattern, int ext) {
  pc::ffblk blk{};
  std::vector<std::string> lines, tooLargeNames;
  for (int r = pc::findfirst(pattern, &blk, pc::FA_NORMAL); r == 0; r = pc::findnext(&blk)) {
    // A name that opens with "+" would end the catalogue on the PC's side
    // of the upload before its line; DOS never makes one.
    if (blk.ff_name[0] == '+') continue;
    if (blk.ff_fsize > kLargestListed || blk.ff_fsize < 0) {
      tooLargeNames.emplace_back(blk.ff_name);
      continue;
    }
    char field[kNameField + 1];
    std::snprintf(field, sizeof field, "%s", blk.ff_name);
    if (!ext) {
      if (char* dot = std::strchr(field, '.')) *dot = 0;
    }
    char line[kListEntry + 1];
    std::snprintf(line, sizeof line, "%-12s%9ld", field, blk.ff_fsize);
    lines.emplace_back(line);
  }
  for (const std::string& name : tooLargeNames) tooLarge(name.c_str());
  // Nothing to list: the operator is told, and an old list stays as it was.
  if (lines.empty()) {
    noDataFiles();
    return 0;
  }
  pc::FILE* list = pc::fopen(kListFile, "w");
  if (!list) {
    listNotWritten();
    return 0;
  }
  bool failed = false;
  for (const std::string& line : lines)
    if (pc::fprintf(list, "%s\n", line.c_str()) < 0) failed = true;
  if (pc::fclose(list) != 0) failed = true;
  if (failed) {
    listNotWritten();
    return 0;
  }
  return static_cast<int>(lines.size());
}

bool readListLine(pc::FILE* list, long k, char (&entry)[kListEntry + 1]) {
  entry[0] = 0;
  if (!list || k < 1 || pc::fseek(list, (k - 1) * kListLine, SEEK_SET) != 0) return false;
  // The line, its CR LF read as one newline, and room to see that it ends there.
  char buf[kListLine + 8];
  if (!pc::fgets(buf, sizeof buf, list)) return false;
  if (std::strlen(buf) != static_cast<size_t>(kListEntry) + 1 || buf[kListEntry] != '\n')
    return false;
  std::memcpy(entry, buf, kListEntry);
  entry[kListEntry] = 0;
  return true;
}

void entryFileName(const char* entry, char (&name)[kNameField + 1]) {
  size_t n = 0;
  while (n < static_cast<size_t>(kNameField) && entry[n] && entry[n] != ' ') ++n;
  std::memcpy(name, entry, n);
  name[n] = 0;
}

long entrySize(const char* entry) {
  if (std::strlen(entry) < static_cast<size_t>(kListEntry)) return -1;
  long size = 0;
  bool any = false;
  for (int i = kNameField; i < kListEntry; ++i) {
    const char c = entry[i];
    if (c == ' ' && !any) continue;
    if (c < '0' || c > '9') return -1;
    size = size * 10 + (c - '0');
    any = true;
  }
  return any ? size : -1;
}
