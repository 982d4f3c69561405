// Reading survey data files: a reader over any open file or byte buffer that
// yields whole records with their positions, each kind parsed into its
// fields, a line's four records as one group and a GPS sentence reassembled
// from its pieces. Damage (a partial last record, a record of unknown kind,
// a record without its line feed, a GPS group that the end of the whole
// records cuts short) is reported with its position and reason; nothing is
// ever read past the end of a record or of the file. A file cut short (a
// power cut, a full disk) reads as its whole records, then its damaged tail.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

#include "core/model.h"
#include "platform/machine/files.h"
#include "records/record_layout.h"

// Where records come from.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // Up to n bytes at byte position pos; fewer only at the end of the data.
  virtual size_t readAt(long pos, char* buf, size_t n) = 0;
};

class BufferSource : public RecordSource {
 public:
  BufferSource(const char* data, size_t size) : data_(data), size_(size) {}
  size_t readAt(long pos, char* buf, size_t n) override;

 private:
  const char* data_;
  size_t size_;
};

// A host file (PC programs). The position of the stream is not kept.
class StdioSource : public RecordSource {
 public:
  explicit StdioSource(std::FILE* f) : f_(f) {}
  size_t readAt(long pos, char* buf, size_t n) override;

 private:
  std::FILE* f_;
  long at_ = -1;  // where the stream stands, to skip needless seeks
};

// A file of the field computer; its position is put back after each read.
class PcFileSource : public RecordSource {
 public:
  explicit PcFileSource(pc::FILE* f) : f_(f) {}
  size_t readAt(long pos, char* buf, size_t n) override;

 private:
  pc::FILE* f_;
};

// Time of day as records store it (HHMMSScc); -1 fields where the record
// holds no digits.
struct TimeOfDay {
  int hour = -1, minute = -1, second = -1, hundredths = -1;
  bool valid() const { return hour >= 0 && minute >= 0 && second >= 0 && hundredths >= 0; }
  // Hundredths of a second since midnight (valid times only).
  long sinceMidnight() const { return ((hour * 60L + minute) * 60L + second) * 100L + hundredths; }
};

struct Identification {
  const MeterModel* model = nullptr;  // nullptr: not a model we know
  char text[16] = {};                 // the 15 characters of the model identification
  bool gps = false;                   // "GPS" rather than "GRD"
  int unitType = -1, dipole = -1, instrumentMode = -1, component = -1;  // -1: not a digit
};

struct HeaderRecord {
  char baseName[10] = {};  // blanks removed from its end
  char increment[8] = {};  // the 7 characters as stored
  double incrementValue = 0.0;
};

// "L", "B", "A", "Z" in that order; a group cut short says which it has.
struct LineGroup {
  bool hasName = false, hasStart = false, hasDirection = false, hasTime = false;
  char name[9] = {};  // blanks removed from its end
  double startStation = 0.0;
  char direction = ' ';  // "W", "S", "N", "E" (or what the record holds)
  double stationInc = 0.0;
  int month = -1, day = -1, year = -1;
  TimeOfDay time;  // the hundredths are the blank-padded "%2d"
};

struct ReadingRecord {
  char text[13] = {};  // the stored string, 12 characters, its place letter in front
  int place = 0;       // 1 for "T", 2..6
  TimeOfDay time;
};

struct CommentRecord {
  char text[12] = {};  // 11 characters as typed, blanks removed from the end
  TimeOfDay time;
};

struct StationRecord {
  double station = 0.0;
  TimeOfDay time;
};

struct GpsGroup {
  std::string sentence;  // the pieces joined, the padding of the last removed
  TimeOfDay stamp;
  bool stamped = false;  // the group ended with its "!" record
};

enum class ItemKind {
  Identification,
  Header,
  Line,
  Reading,
  Comment,
  Station,
  Gps,
  Deleted,
  Damaged,
};

// One thing found in a file: a record, or a group of records.
struct Item {
  ItemKind kind = ItemKind::Damaged;
  long pos = 0;                  // byte position of its first record
  int records = 1;               // records it spans
  char raw[kRecordLength] = {};  // its first record as stored
  Identification identification;
  HeaderRecord header;
  LineGroup line;
  ReadingRecord reading;
  CommentRecord comment;
  StationRecord station;
  GpsGroup gps;         // also the pieces of a GPS group cut short (Damaged)
  std::string problem;  // Damaged: what is wrong, for messages
};

class RecordReader {
 public:
  explicit RecordReader(RecordSource& source, long start = 0);
  // The next item; false at the end of the data. A damaged record is an
  // item of its own, and reading goes on after it; a partial record at the
  // end is the last item. The item comes back as a fresh Item would,
  // filled; of an item passed in again, only the part of the kind it holds
  // is cleared, so callers read items and change none of their fields.
  bool next(Item& item);
  long position() const { return pos_; }

 private:
  bool fetch(long pos, char* rec);  // a whole record at pos
  size_t fill(long pos, size_t want);
  // As fill, without a call where the buffer holds the bytes already.
  size_t have(long pos, size_t want) {
    const long off = pos - bufPos_;
    return off >= 0 && static_cast<size_t>(off) + want <= buf_.size() ? want : fill(pos, want);
  }
  void gatherLine(Item& item, char* rec);
  void gatherGps(Item& item, char* rec);

  RecordSource& source_;
  long pos_;
  std::string buf_;  // bytes from bufPos_ on
  long bufPos_ = 0;
  bool ended_ = false;
};

// --- one record at a time (screens that walk a file backwards) --------------

// The record at pos (kRecordLength bytes into rec); false when there is no
// whole record there.
bool readRecord(RecordSource& source, long pos, char* rec);
// The end of a file of size bytes as a power cut or a full disk may leave
// it, for the screens that read by position: the bytes of a record cut
// short after the whole records, and a GPS group that the whole records
// leave open (as RecordReader reads it: a torn group).
struct FileTail {
  long wholeEnd = 0;       // where the whole records end
  int partialBytes = 0;    // bytes after them
  long tornGroupPos = -1;  // the first record of the open group, or -1
  int tornGroupRecords = 0;
  bool damaged() const { return partialBytes > 0 || tornGroupPos >= 0; }
};
FileTail fileTail(RecordSource& source, long size);
// Parsers of single records (rec: kRecordLength bytes).
void parseIdentification(const char* rec, Identification& out);
void parseHeader(const char* rec, HeaderRecord& out);
// One record of a line group ("L", "B", "A" or "Z"), into the fields it holds.
void parseLineRecord(const char* rec, LineGroup& out);
void parseReading(const char* rec, ReadingRecord& out);
void parseComment(const char* rec, CommentRecord& out);
void parseStation(const char* rec, StationRecord& out);
TimeOfDay parseTimeOfDay(const char* hhmmsscc);
