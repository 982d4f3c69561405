/*
 * Turns the bytes of a survey file back into typed items. A RecordSource delivers bytes at a
 * position, and RecordReader keeps a window of them in buf_, starting at bufPos_, while pos_ marks
 * the next record to take. next() copies one record into the item, picks a parser by its first
 * character, and for line and GPS records looks ahead to gather the rest of the group into the
 * same item. Records that cannot be read come out as Damaged items with a problem text, so reading
 * can go on after them. fileTail works on a source directly, without that window.
 */
#include "records/record_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/reading_decode.h"

namespace {

// Not a multiple of 22: 2978 records take 65516 bytes and leave 20, so a record can straddle the
// end of the window. fill() then reads a new window starting at that record.
constexpr size_t kBlock = 64 * 1024;

// A field of n characters copied out and terminated.
std::string cut(const char* rec, int from, int n) {
  return std::string(rec + from, static_cast<size_t>(n));
}

double number(const char* rec, int from, int n) {
  return fieldValue(cut(rec, from, n).c_str());
}

// Copies n characters and removes the blanks at the end.
void trimmed(char* out, const char* rec, int from, int n) {
  // out needs n + 1 bytes. Leading blanks stay, and a field of nothing but blanks becomes an empty
  // string.
  std::memcpy(out, rec + from, static_cast<size_t>(n));
  out[n] = 0;
  for (int i = n - 1; i >= 0 && out[i] == ' '; --i) out[i] = 0;
}

// n decimal digits, leading blanks allowed ("%2d"); -1 otherwise.
int digits(const char* p, int n) {
  int v = 0;
  bool any = false;
  for (int i = 0; i < n; ++i) {
    // Blanks count as padding only before the first digit: " 5" gives 5, while "5 ", "  " and the
    // '*' of an overflowed field give -1.
    if (p[i] == ' ' && !any) continue;
    if (p[i] < '0' || p[i] > '9') return -1;
    v = v * 10 + (p[i] - '0');
    any = true;
  }
  return any ? v : -1;
}

std::string describeByte(char c) {
  // Without the cast, a byte such as 0x80 could be negative where char is signed, and would print
  // with extra leading F digits.
  const auto u = static_cast<unsigned char>(c);
  if (u >= 32 && u < 127) return std::string("'") + c + "'";
  char b[8];
  std::snprintf(b, sizeof b, "0x%02X", u);
  return b;
}

// Sets only the fields of the part it is given, so calls for L, B, A and Z add up in one
// LineGroup. The has flags tell that a record was present, not that its values were readable: a
// damaged date still sets hasTime, with -1 in the bad fields.
void parseLinePart(const char* rec, LineGroup& g) {
  switch (recordKind(rec[0])) {
    case RecordKind::LineName:
      g.hasName = true;
      trimmed(g.name, rec, 1, 8);
      break;
    case RecordKind::StartStation:
      g.hasStart = true;
      g.startStation = number(rec, 1, 11);
      break;
    case RecordKind::Direction:
      g.hasDirection = true;
      g.direction = rec[1];
      g.stationInc = number(rec, 8, 11);
      break;
    case RecordKind::LineTime:
      g.hasTime = true;
      g.month = digits(rec + 1, 2);
      g.day = digits(rec + 3, 2);
      g.year = digits(rec + 5, 4);
      g.time.hour = digits(rec + 10, 2);
      g.time.minute = digits(rec + 13, 2);
      g.time.second = digits(rec + 16, 2);
      g.time.hundredths = digits(rec + 19, 2);
      break;
    default:
      break;
  }
}

}  // namespace

// gatherLine compares these numbers to decide whether a record still belongs to the group, so they
// must rise in the order the records are written.
int lineOrder(RecordKind k) {
  switch (k) {
    case RecordKind::LineName:
      return 0;
    case RecordKind::StartStation:
      return 1;
    case RecordKind::Direction:
      return 2;
    case RecordKind::LineTime:
      return 3;
    default:
      return -1;
  }
}

RecordKind recordKind(char first) {
  switch (first) {
    case 'H':
      return RecordKind::Header;
    case 'L':
      return RecordKind::LineName;
    case 'B':
      return RecordKind::StartStation;
    case 'A':
      return RecordKind::Direction;
    case 'Z':
      return RecordKind::LineTime;
    case 'T':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
      return RecordKind::Reading;
    case 'C':
      return RecordKind::Comment;
    case 'S':
      return RecordKind::Station;
    case '@':
      return RecordKind::GpsFirst;
    case '#':
      return RecordKind::GpsPiece;
    case '!':
      return RecordKind::GpsStamp;
    case 'X':
      return RecordKind::Deleted;
    default:
      return RecordKind::Unknown;
  }
}

int placeInStation(char first) {
  if (first == 'T') return 1;
  if (first >= '2' && first <= '6') return first - '0';
  return 0;
}

// --- sources -----------------------------------------------------------------

size_t BufferSource::readAt(long pos, char* buf, size_t n) {
  // The position is checked before the subtraction, which is unsigned and would wrap for a
  // position past the end.
  if (pos < 0 || static_cast<size_t>(pos) >= size_) return 0;
  const size_t got = std::min(n, size_ - static_cast<size_t>(pos));
  std::memcpy(buf, data_ + pos, got);
  return got;
}

size_t StdioSource::readAt(long pos, char* buf, size_t n) {
  if (pos < 0) return 0;
  // at_ is where the last read left the file, so reads that follow on from each other need no
  // seek. This holds only while nothing else moves f_ between calls. After a failed seek at_ is
  // -1, which no accepted position equals, so the next read seeks again.
  if (pos != at_ && std::fseek(f_, pos, SEEK_SET) != 0) {
    at_ = -1;
    return 0;
  }
  const size_t got = std::fread(buf, 1, n, f_);
  at_ = pos + static_cast<long>(got);
  return got;
}

size_t PcFileSource::readAt(long pos, char* buf, size_t n) {
  if (!f_ || pos < 0) return 0;
  // The file's own position is put back after the read, so a caller that is also using f_ can
  // carry on from where it was.
  const long here = pc::ftell(f_);
  size_t got = 0;
  if (pc::fseek(f_, pos, SEEK_SET) == 0) got = pc::fread(buf, 1, n, f_);
  pc::fseek(f_, here, SEEK_SET);
  return got;
}

// --- single records ----------------------------------------------------------

bool readRecord(RecordSource& source, long pos, char* rec) {
  // A short read counts as failure, though rec may then be partly filled. The line feed is not
  // checked here; callers that need it test it themselves.
  return pos >= 0 && source.readAt(pos, rec, kRecordLength) == static_cast<size_t>(kRecordLength);
}

// Finds what an interrupted write left behind. A size of 225 gives wholeEnd 220 and 5 partial
// bytes, and the walk back starts at the record at 198. If that is a '!' the loop stops at once,
// because the group was closed and nothing is torn.
FileTail fileTail(RecordSource& source, long size) {
  FileTail t;
  if (size < 0) size = 0;
  t.wholeEnd = size - size % kRecordLength;
  t.partialBytes = static_cast<int>(size - t.wholeEnd);
  // Back over the group's later pieces to its first record: an "@", or the
  // first "#" of a group that began with one (a short sentence).
  char rec[kRecordLength];
  for (long pos = t.wholeEnd - kRecordLength; pos >= 0 && readRecord(source, pos, rec);
       pos -= kRecordLength) {
    const RecordKind k = recordKind(rec[0]);
    if ((k != RecordKind::GpsPiece && k != RecordKind::GpsFirst) || rec[kRecordLength - 1] != '\n')
      break;
    // Noted before the test for '@', so that the '@' record itself counts as part of the torn
    // group. Going back beyond it would take in pieces of an earlier group.
    t.tornGroupPos = pos;
    ++t.tornGroupRecords;
    if (k == RecordKind::GpsFirst) break;
  }
  return t;
}

TimeOfDay parseTimeOfDay(const char* p) {
  TimeOfDay t;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // Eight digits, as the logger writes them, all at once: each byte is a
  // digit when its high half is 3 and adding 6 leaves it so; then each
  // pair's tens times ten plus its units, in the low byte of the pair.
  uint64_t x;
  std::memcpy(&x, p, sizeof x);
  constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull, kThrees = 0x3030303030303030ull;
  // The first test limits every byte to 0x3F, so adding 6 cannot carry into the next byte. '9'
  // becomes 0x3F and passes; ':' becomes 0x40 and fails.
  if ((x & kHigh) == kThrees && ((x + 0x0606060606060606ull) & kHigh) == kThrees) {
    const uint64_t d = x - kThrees;
    // For "12" the low bytes of d are 1 and 2. Times ten they are 10 and 20, and the shift adds 2
    // to the first, giving 12. No byte passes 99, so nothing carries over; the odd bytes hold
    // mixed sums and are masked away below.
    const uint64_t pairs = d * 10 + (d >> 8);
    t.hour = static_cast<int>(pairs & 0xFF);
    t.minute = static_cast<int>((pairs >> 16) & 0xFF);
    t.second = static_cast<int>((pairs >> 32) & 0xFF);
    t.hundredths = static_cast<int>((pairs >> 48) & 0xFF);
    return t;
  }
#endif
  // Anything but eight digits is read field by field, so one bad field does not spoil the others:
  // "12**3045" gives 12, -1, 30, 45. Values are not checked against the clock, so an hour of 99 is
  // passed on.
  t.hour = digits(p, 2);
  t.minute = digits(p + 2, 2);
  t.second = digits(p + 4, 2);
  t.hundredths = digits(p + 6, 2);
  return t;
}

void parseIdentification(const char* rec, Identification& out) {
  out.model = modelByIdentification(rec, kRecordLength);
  // The text takes in the "GRD" or "GPS" of columns 12 to 14 as well as the model's name.
  std::memcpy(out.text, rec, 15);
  out.text[15] = 0;
  out.gps = std::memcmp(rec + 12, "GPS", 3) == 0;
  out.unitType = digits(rec + 15, 1);
  out.dipole = digits(rec + 16, 1);
  out.instrumentMode = digits(rec + 17, 1);
  out.component = digits(rec + 18, 1);
}

void parseHeader(const char* rec, HeaderRecord& out) {
  trimmed(out.baseName, rec, 2, 9);
  // The increment is kept as written, blanks included, beside its value, since its meaning depends
  // on the logging mode, which this record does not hold.
  std::memcpy(out.increment, rec + 11, 7);
  out.increment[7] = 0;
  out.incrementValue = fieldValue(out.increment);
}

// Takes one record at a time and does not clear out, so a caller collecting a group passes the
// same LineGroup for its records and a fresh one for the next group.
void parseLineRecord(const char* rec, LineGroup& out) {
  parseLinePart(rec, out);
}

void parseReading(const char* rec, ReadingRecord& out) {
  // text[0] is the place code, not the byte the meter sent, which formatReading overwrote. The
  // copy goes by count because zero bytes may occur in the text.
  std::memcpy(out.text, rec, 12);
  out.text[12] = 0;
  out.place = placeInStation(rec[0]);
  out.time = parseTimeOfDay(rec + 13);
}

void parseComment(const char* rec, CommentRecord& out) {
  trimmed(out.text, rec, 1, 11);
  out.time = parseTimeOfDay(rec + 13);
}

void parseStation(const char* rec, StationRecord& out) {
  out.station = number(rec, 1, 11);
  out.time = parseTimeOfDay(rec + 13);
}

// --- the reader --------------------------------------------------------------

RecordReader::RecordReader(RecordSource& source, long start)
    : source_(source), pos_(start), bufPos_(start) {}

// Makes the window cover want bytes from pos and returns how many of them exist, fewer at the end
// of the file. With a window of 65536 bytes from 0, a record at 65516 would end at 65538, so the
// window is read anew from 65516. A refill replaces the contents of buf_, so pointers into it do
// not outlast this call.
size_t RecordReader::fill(long pos, size_t want) {
  const long bufEnd = bufPos_ + static_cast<long>(buf_.size());
  if (pos < bufPos_ || pos + static_cast<long>(want) > bufEnd) {
    buf_.resize(std::max(want, kBlock));
    const size_t got = source_.readAt(pos, buf_.data(), buf_.size());
    // Shrinking to the bytes really read lets the size of buf_ mark the end of the valid data.
    buf_.resize(got);
    bufPos_ = pos;
  }
  const long avail = bufPos_ + static_cast<long>(buf_.size()) - pos;
  return static_cast<size_t>(std::clamp(avail, 0L, static_cast<long>(want)));
}

// Used for looking ahead. It does not move pos_, so a record the gatherers turn down is still
// there for the next call of next(). A missing line feed gives false just as the end of the file
// does, which ends the group and leaves the damaged record to be reported as its own item.
bool RecordReader::fetch(long pos, char* rec) {
  if (have(pos, kRecordLength) < static_cast<size_t>(kRecordLength)) return false;
  std::memcpy(rec, buf_.data() + (pos - bufPos_), kRecordLength);
  return rec[kRecordLength - 1] == '\n';
}

void RecordReader::gatherLine(Item& item, char* rec) {
  item.kind = ItemKind::Line;
  parseLinePart(rec, item.line);
  int last = lineOrder(recordKind(rec[0]));
  char next[kRecordLength];
  while (last < 3 && fetch(pos_, next)) {
    const int order = lineOrder(recordKind(next[0]));
    // The order must rise strictly, though gaps are allowed. L, B, Z (0, 1, 3) form one group
    // without a direction, while a second L starts a new item. Other kinds have order -1 and end
    // the group here too.
    if (order <= last) break;
    parseLinePart(next, item.line);
    last = order;
    pos_ += kRecordLength;
    ++item.records;
  }
}

// A group may open with any of the three GPS kinds. One opening with '!' yields an empty sentence
// with a stamp. pos_ must already be past rec when this is called.
void RecordReader::gatherGps(Item& item, char* rec) {
  item.kind = ItemKind::Gps;
  GpsGroup& g = item.gps;
  char next[kRecordLength];
  const char* r = rec;
  for (;;) {
    if (recordKind(r[0]) == RecordKind::GpsStamp) {
      g.stamped = true;
      g.stamp = parseTimeOfDay(r + 13);
      break;
    }
    g.sentence.append(r + 1, kGpsPiece);
    // The group goes on with its later pieces and its time stamp.
    if (!fetch(pos_, next)) break;
    const RecordKind k = recordKind(next[0]);
    // An '@' ends the group as well, since it begins another sentence; it is not consumed.
    if (k != RecordKind::GpsPiece && k != RecordKind::GpsStamp) break;
    pos_ += kRecordLength;
    ++item.records;
    r = next;
  }
  // Pieces are joined with their padding, so a 45-character sentence arrives as 60 and is cut back
  // here. Blanks that ended the sentence itself are lost with the padding.
  const size_t end = g.sentence.find_last_not_of(' ');
  g.sentence.resize(end == std::string::npos ? 0 : end + 1);
  // The whole records end while the group is open: the disk had only the
  // start of the group's write (a power cut, a full disk). It is no
  // sentence without a time stamp but a torn group.
  if (!g.stamped && have(pos_, kRecordLength) < static_cast<size_t>(kRecordLength)) {
    item.kind = ItemKind::Damaged;
    item.problem = "a GPS group cut short at the end of the file (" + std::to_string(item.records) +
                   (item.records == 1 ? " record" : " records") + ", no time stamp)";
  }
}

namespace {

// As Item{} but for raw, in place: no temporary to copy, and the texts keep
// their room. Only the part of the kind the item holds can differ from its
// defaults (the reader fills no other), so only that part is cleared.
void resetItem(Item& item) {
  // Relies on item.kind still being what the last next() set. If a caller changed it in between,
  // the wrong part would be cleared and old values would show through.
  switch (item.kind) {
    case ItemKind::Identification:
      item.identification = Identification{};
      break;
    case ItemKind::Header:
      item.header = HeaderRecord{};
      break;
    case ItemKind::Line:
      item.line = LineGroup{};
      break;
    case ItemKind::Reading:
      item.reading = ReadingRecord{};
      break;
    case ItemKind::Comment:
      item.comment = CommentRecord{};
      break;
    case ItemKind::Station:
      item.station = StationRecord{};
      break;
    case ItemKind::Gps:
      item.gps.sentence.clear();
      item.gps.stamp = TimeOfDay{};
      item.gps.stamped = false;
      break;
    case ItemKind::Deleted:
      break;
    case ItemKind::Damaged:
      item.problem.clear();
      item.gps.sentence.clear();  // a torn GPS group keeps its pieces
      item.gps.stamp = TimeOfDay{};
      item.gps.stamped = false;
      break;
  }
  // Damaged is the starting kind, so the paths of next() that meet a bad record need to set only
  // the problem text.
  item.kind = ItemKind::Damaged;
  item.pos = 0;
  item.records = 1;
}

}  // namespace

// True means an item was delivered, which may be a Damaged one; false means the end, and further
// calls keep returning false without touching the item.
bool RecordReader::next(Item& item) {
  if (ended_) return false;
  resetItem(item);
  const size_t n = have(pos_, kRecordLength);
  // raw is not cleared by resetItem. A full record overwrites it, but a partial one would
  // otherwise keep bytes of the record before.
  if (n < static_cast<size_t>(kRecordLength)) std::memset(item.raw, 0, sizeof item.raw);
  if (n == 0) {
    ended_ = true;
    return false;
  }
  item.pos = pos_;
  if (n < static_cast<size_t>(kRecordLength)) {
    std::memcpy(item.raw, buf_.data() + (pos_ - bufPos_), n);
    item.problem = "a partial record of " + std::to_string(n) + " bytes at the end of the file";
    pos_ += static_cast<long>(n);
    ended_ = true;
    return true;
  }
  // The record is parsed from its copy in the item (the buffer may be
  // refilled while a group is gathered).
  char* const rec = item.raw;
  std::memcpy(rec, buf_.data() + (pos_ - bufPos_), kRecordLength);
  // Moved on before parsing, because gatherLine and gatherGps look ahead from pos_. It also means
  // a damaged record is stepped over and reading resumes 22 bytes later.
  pos_ += kRecordLength;
  if (rec[kRecordLength - 1] != '\n') {
    item.problem = "no line feed at the end of the record";
    return true;
  }
  const RecordKind kind = recordKind(rec[0]);
  // The identification has no letter of its own, so it is known by being of unknown kind at
  // position 0. A reader started further into the file reports such a record as damaged.
  if (item.pos == 0 && kind == RecordKind::Unknown) {
    item.kind = ItemKind::Identification;
    parseIdentification(rec, item.identification);
    return true;
  }
  switch (kind) {
    case RecordKind::Header:
      item.kind = ItemKind::Header;
      parseHeader(rec, item.header);
      break;
    case RecordKind::LineName:
    case RecordKind::StartStation:
    case RecordKind::Direction:
    case RecordKind::LineTime:
      gatherLine(item, rec);
      break;
    case RecordKind::Reading:
      item.kind = ItemKind::Reading;
      parseReading(rec, item.reading);
      break;
    case RecordKind::Comment:
      item.kind = ItemKind::Comment;
      parseComment(rec, item.comment);
      break;
    case RecordKind::Station:
      item.kind = ItemKind::Station;
      parseStation(rec, item.station);
      break;
    case RecordKind::GpsFirst:
    case RecordKind::GpsPiece:
    case RecordKind::GpsStamp:
      gatherGps(item, rec);
      break;
    case RecordKind::Deleted:
      item.kind = ItemKind::Deleted;
      break;
    default:
      // The kind stays Damaged, as resetItem left it.
      item.problem = "a record of unknown kind " + describeByte(rec[0]);
      break;
  }
  return true;
}
