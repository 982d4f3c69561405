// The survey data file's records: kRecordLength bytes each, 21 characters
// and a line feed, recognised by their first character. The layout of each
// kind is described in record_format.h (the formatters) and parsed in
// record_reader.h.
#pragma once

constexpr int kRecordLength = 22;
constexpr int kReopenAfter = 100;             // records between reopen points (iback)
constexpr int kGpsPiece = kRecordLength - 2;  // sentence characters a GPS record carries

enum class RecordKind : char {
  Identification,  // first record: the model identification
  Header,          // "H"
  LineName,        // "L"
  StartStation,    // "B"
  Direction,       // "A"
  LineTime,        // "Z"
  Reading,         // "T" (first of a station), "2".."6"
  Comment,         // "C"
  Station,         // "S"
  GpsFirst,        // "@"
  GpsPiece,        // "#"
  GpsStamp,        // "!"
  Deleted,         // "X"
  Unknown,
};

// The kind of a record by its first character; the identification record is
// told by its place (the first record) and is never returned here.
RecordKind recordKind(char first);
// The place of a line record in its group: 0 for "L", 1 "B", 2 "A", 3 "Z";
// -1 for any other kind.
int lineOrder(RecordKind k);
// The place of a reading in its station: 1 for "T", 2..6 for "2".."6", else 0.
int placeInStation(char first);
inline bool isReadingKind(char first) {
  return recordKind(first) == RecordKind::Reading;
}
// The start of a line or a station, where the readings of a station begin.
inline bool startsStation(char first) {
  RecordKind k = recordKind(first);
  return k == RecordKind::Station || k == RecordKind::LineTime;
}
