// The file viewer: one data file on the text screen, one reading (or
// comment) at a time, with the station worked out as it steps (the station
// walk of records/station_walk.h), the values decoded for the meter model.
// A file whose end a power cut or a full disk damaged (a record cut short,
// a GPS group without its time stamp) is shown up to its last whole record,
// and the messages at its end say that the end is damaged.
#include <cstdio>
#include <cstring>

#include "core/model.h"
#include "core/reading_decode.h"
#include "files/file_list.h"
#include "files/file_screens.h"
#include "platform/machine/console.h"
#include "platform/machine/files.h"
#include "platform/machine/keyboard.h"
#include "records/record_reader.h"
#include "records/station_walk.h"
#include "screen/crt.h"
#include "screen/gen.h"

namespace {

// The line of the wrong-model message that names the model a data file's
// header must hold (MeterModel::fileModel; VX57 files include those of the
// B and D).
constexpr ModelTable<const char*> kWrongModelLine({
    {ModelId::VX42MK2, "        VX42        "},
    {ModelId::VX42SH, "        VX42        "},
    {ModelId::VX57B, "       VX57B        "},
    {ModelId::VX57D, "       VX57D        "},
    {ModelId::VX57, "       VX57         "},
    {ModelId::VX57JD, "       VX57         "},
    {ModelId::VX46, "       VX46         "},
    {ModelId::VX95, "       VX95         "},
    {ModelId::FLO42, "       FLO42        "},
});

bool isGps(char c) {
  return c == '!' || c == '#' || c == '*' || c == '@';
}

bool isSkipped(char c) {
  return isGps(c) || c == 'X';
}

// A damaged file may hold control characters where text belongs: they are
// shown as blanks rather than moving the cursor.
void shownText(char* s) {
  for (; *s; ++s)
    if (static_cast<unsigned char>(*s) < 32) *s = ' ';
}

class Viewer {
 public:
  Viewer(pc::FILE* f, const char* name) : file_(f), source_(f), stations_(source_), name_(name) {}
  void run();

 private:
  // --- the screen ---
  void drawLegends();
  void drawDir();
  void boundary(const char* l1, const char* l2, const char* l3);
  void showStation();
  void showReading(const char* rec);
  void showComment(const char* rec);
  // --- the records ---
  bool read(char* rec);  // the record at pos_, which moves past it
  void handle(const char* rec);
  void lineHeader(const char* rec);
  void station();
  bool noMoreReadings();  // false: leave
  // --- the keys ---
  bool key();  // false: leave
  void right();
  void left();
  void down();
  void up();

  pc::FILE* file_;
  PcFileSource source_;
  StationCursor stations_;
  const char* name_;
  FileTail tail_;
  const MeterModel& model_ = thisModel();
  DecodeSettings decode_;
  int readingsPerStation_ = 1;
  double station_ = 0.0;  // of the record shown
  long pos_ = 0;
  int unitType_ = 0;
  char direction_ = ' ';
  char marker_ = ' ';
  bool readingShown_ = false;  // a reading of the file was shown
  bool readNext_ = true;       // false: the next key is read without reading a record first
  bool waitForKey_ = false;    // what was read is shown: a key moves on
};

void Viewer::drawLegends() {
  static const char right[2] = {26, 0}, left[2] = {27, 0}, down[2] = {25, 0}, up[2] = {24, 0};
  const char* const row14[4] = {right, "NextStn ", left, "PrevStn"};
  const char* const row15[6] = {down, "NextL ", up, "PrevL ", "F2", "Exit"};
  genlabel(row14, 4, 14);
  genlabel(row15, 6, 15);
}

void Viewer::drawDir() {
  const char d[2] = {direction_, 0};
  writeitem("Dir:", 12, 3, 7);
  writeitem(d, 12, 7, 7);
  if (model_.hasStatus) {
    const char m[2] = {marker_, 0};
    writeitem("Mkr:", 12, 18, 7);
    writeitem(m, 12, 22, 7);
  }
}

void Viewer::boundary(const char* l1, const char* l2, const char* l3) {
  frameBox(11, 15);
  writeitem(l1, 12, 3, kReverseVideo);
  writeitem(l2, 13, 3, kReverseVideo);
  writeitem(l3, 14, 3, kReverseVideo);
  readKey();
  blankRows(11, 15, 2, 22);
  drawLegends();
  drawDir();
  readNext_ = false;
}

// The station of the record just read, shown.
void Viewer::showStation() {
  stations_.stationAt(pos_ - kRecordLength, &station_);
  char s[32];
  std::snprintf(s, sizeof s, "%9.2f", station_);
  writeitem(s, 6, 9, 7);
}

bool Viewer::read(char* rec) {
  if (!readRecord(source_, pos_, rec)) return false;
  pos_ += kRecordLength;
  rec[kRecordLength - 1] = 0;  // the line feed: a record is a 21-character string
  return true;
}

void Viewer::showReading(const char* rec) {
  ReadingRecord reading;
  parseReading(rec, reading);
  readingShown_ = true;
  if (readingsPerStation_ > 1) {
    const char place[2] = {static_cast<char>('0' + reading.place), 0};
    writeitem(place, 6, 7, 7);
  }
  showStation();
  const DecodedReading r = decodeReading(reading.text, model_, decode_);
  blankRows(7, 10, 3, 21);
  char text[40];
  if (model_.separations) {
    std::snprintf(text, sizeof text, "%8.2f mS/m", static_cast<double>(r.cht));
    writeitem("Cond:  ", 7, 3, 7);
    writeitem(text, 7, 10, 7);
    writeitem("Dip.:  ", 8, 3, 7);
    writeitem(r.dip == 'V' ? "Vertical  " : "Horizontal", 8, 10, 7);
    std::snprintf(text, sizeof text, "%s%2.0f m", "Sep.:  ", static_cast<double>(r.chb));
    writeitem(text, 9, 3, 7);
  } else {
    for (int i = 0; i < 4; ++i) {
      const Channel& ch = model_.channels[i];
      if (!ch.quantity || !r.ncivh[i]) continue;
      std::snprintf(text, sizeof text, ch.format, static_cast<double>(r.civh[i]));
      writeitem(ch.label, 7 + i, 3, 7);
      writeitem(text, 7 + i, 3 + static_cast<int>(std::strlen(ch.label)), 7);
    }
  }
  marker_ = r.mkr;
  if (model_.hasStatus) {
    const char m[2] = {marker_, 0};
    writeitem(m, 12, 22, 7);
  }
  waitForKey_ = true;
}

void Viewer::showComment(const char* rec) {
  CommentRecord comment;
  parseComment(rec, comment);
  char text[12];
  std::snprintf(text, sizeof text, "%-11s", comment.text);
  shownText(text);
  writeitem("Cmnt: ", 13, 2, 7);
  writeitem(text, 13, 8, kReverseVideo);
  blankRows(7, 10, 2, 22);
  waitForKey_ = true;
}

// "L" and the "B", "A" and "Z" records after it. A record missing from a
// damaged line header is left for the main loop to meet.
void Viewer::lineHeader(const char* rec) {
  LineGroup g;
  parseLineRecord(rec, g);
  char line[9];
  std::snprintf(line, sizeof line, "%-8s", g.name);
  shownText(line);
  char next[kRecordLength];
  if (readRecord(source_, pos_, next) && next[0] == 'B') pos_ += kRecordLength;
  writeitem("Line: ", 5, 4, 7);
  writeitem(line, 5, 10, 7);
  writeitem(readingsPerStation_ == 1 ? "Stn :" : "St  :", 6, 4, 7);
  if (readRecord(source_, pos_, next) && next[0] == 'A') {
    pos_ += kRecordLength;
    parseLineRecord(next, g);
    direction_ = static_cast<unsigned char>(g.direction) < 32 ? ' ' : g.direction;
    const char d[2] = {direction_, 0};
    writeitem(d, 12, 7, 7);
  }
  if (readRecord(source_, pos_, next) && next[0] == 'Z') pos_ += kRecordLength;
  waitForKey_ = false;
}

// Met going forward (a Left passes over station records to the reading
// before them): the station is shown, and the viewer reads on.
void Viewer::station() {
  showStation();
  waitForKey_ = false;
}

void Viewer::handle(const char* rec) {
  const char c = rec[0];
  if (isSkipped(c)) {
    waitForKey_ = false;
  } else if (c == 'L') {
    lineHeader(rec);
  } else if (c == 'S') {
    station();
  } else if (c == 'T' || (c >= '2' && c <= '6')) {
    showReading(rec);
  } else if (c == 'C') {
    showComment(rec);
  }
  // Any other letter changes nothing.
}

constexpr const char* kEndDamaged = "  file end damaged  ";

bool Viewer::noMoreReadings() {
  const int top = tail_.damaged() ? 11 : 12;
  frameBox(top, 15);
  if (tail_.damaged()) {
    writeitem("  No more readings: ", 12, 3, kReverseVideo);
    writeitem(kEndDamaged, 13, 3, kReverseVideo);
  } else {
    writeitem("  No more readings  ", 13, 3, kReverseVideo);
  }
  writeitem("   press any key    ", 14, 3, kReverseVideo);
  readKey();
  if (!readingShown_) return false;
  blankRows(top, 15, 2, 22);
  drawLegends();
  drawDir();
  waitForKey_ = true;
  return true;
}

void Viewer::right() {
  const long from = pos_;
  char rec[kRecordLength];
  bool got;
  while ((got = read(rec)) && isSkipped(rec[0])) {
  }
  if (!got || rec[0] == 'L') {
    pos_ = from;
    if (!got && tail_.damaged())
      boundary("  Last reading:     ", kEndDamaged, "   press any key    ");
    else
      boundary("  Last reading in   ", "  this survey line  ", "   press any key    ");
    return;
  }
  pos_ -= kRecordLength;
}

// Back to the reading or comment before the one on show. Station records
// are passed over, and with them the comments between the reading before
// them and themselves: the reading before a station record is the stop.
void Viewer::left() {
  char rec[kRecordLength];
  bool overStation = false;
  for (long p = pos_ - 2 * kRecordLength; p >= 0 && readRecord(source_, p, rec);
       p -= kRecordLength) {
    const char c = rec[0];
    if (isSkipped(c) || (c == 'C' && overStation)) continue;
    if (c == 'S') {
      overStation = true;
      continue;
    }
    if (c == 'Z' || c == 'H' || p == 0) break;
    pos_ = p;
    return;
  }
  boundary("  First reading in  ", "  this survey line  ", "   press any key    ");
}

void Viewer::down() {
  const long from = pos_;
  char rec[kRecordLength];
  while (read(rec)) {
    if (rec[0] == 'L') {
      pos_ -= kRecordLength;
      waitForKey_ = false;
      return;
    }
  }
  pos_ = from;
  boundary("  Last Survey Line  ", "  in this data file ", "    press any key   ");
}

void Viewer::up() {
  char rec[kRecordLength];
  int lines = 0;
  for (long p = pos_ - kRecordLength; p >= 0 && readRecord(source_, p, rec); p -= kRecordLength) {
    if (rec[0] == 'H') break;
    if (rec[0] == 'L' && ++lines == 2) {
      pos_ = p;
      waitForKey_ = false;
      return;
    }
  }
  boundary("  First Survey Line ", "  in this data file ", "    press any key   ");
}

// Only extended keys count.
bool Viewer::key() {
  int k = pc::getch();
  if (k != 0) {
    readNext_ = false;
    return true;
  }
  switch (pc::getch()) {
    case pc::key::Right:
      right();
      break;
    case pc::key::Left:
      left();
      break;
    case pc::key::Down:
      down();
      break;
    case pc::key::Up:
      up();
      break;
    case pc::key::F2:
      return false;
    default:
      readNext_ = false;
      break;
  }
  return true;
}

void Viewer::run() {
  pc::gotoxy(1, 1);
  CrtEeop();
  drawFrame();
  drawLegends();
  pc::fseek(file_, 0, SEEK_END);
  tail_ = fileTail(source_, pc::ftell(file_));
  pc::fseek(file_, 0, SEEK_SET);
  char rec[kRecordLength];
  if (!read(rec)) {
    // An empty file (created, never logged into) has no readings, whatever model.
    noMoreReadings();
    return;
  }
  if (!std::strstr(rec, model_.fileModel)) {
    boundary("    File Not From   ", kWrongModelLine[model_.id], "   press any key    ");
    return;
  }
  Identification id;
  parseIdentification(rec, id);
  unitType_ = id.unitType;
  const bool manual = id.instrumentMode == 2;
  readingsPerStation_ = manual ? readingsPerStation(model_, id.component, id.dipole) : 1;
  // Readings decode as they were taken: with the file's own component and mode.
  if (id.component >= 0) decode_.component = id.component;
  decode_.manualMode = manual;
  read(rec);  // the "H" record
  static const char* const kModes[3] = {"Auto", "Wheel", "Manual"};
  const int mode = id.instrumentMode;
  writeitem("File: ", 3, 5, 7);
  char name[16];
  std::snprintf(name, sizeof name, "%s", name_);
  writeitem(name, 3, 11, 7);
  writeitem("Mode: ", 4, 5, 7);
  writeitem(mode >= 0 && mode <= 2 ? kModes[mode] : "?", 4, 11, 7);
  writeitem(unitType_ == 0 ? " m" : "ft", 6, 19, 7);
  drawDir();
  static const char* const kTitle[1] = {" View File Menu "};
  gentitle(kTitle, 1, 1);
  for (;;) {
    if (readNext_) {
      blankRows(13, 13, 2, 20);
      if (read(rec))
        handle(rec);
      else if (!noMoreReadings())
        return;
    }
    readNext_ = true;
    if (waitForKey_ && !key()) return;
  }
}

}  // namespace

void viewfile(const char* name) {
  char fname[kNameField + 1];
  std::snprintf(fname, sizeof fname, "%s", name);
  for (int i = static_cast<int>(std::strlen(fname)) - 1; i >= 0 && fname[i] == ' '; --i)
    fname[i] = 0;
  pc::FILE* f = pc::fopen(fname, "rb");
  if (!f) {
    pc::gotoxy(1, 1);
    CrtEeop();
    drawFrame();
    messageBox(11, "  Cannot open file  ", "                    ", "   press any key    ");
    return;
  }
  Viewer(f, name).run();
  pc::fclose(f);
}
