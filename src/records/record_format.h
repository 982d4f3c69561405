// The survey data file: fixed records of kRecordLength bytes, 21 characters
// and a line feed, recognised by their first character. This is the one
// definition of the layout; the logging run, the GPS reader, the curve
// redraw, the file viewer and the upload all rely on it.
//
//   identification  model id (15), unitType dipole instrumentMode component ("%1d" each), 2 blanks
//   "H "            base name (9), increment by mode (7), blanks
//   "L"             line name (8), blanks
//   "B"             start station "%11.2f", blanks
//   "A"             direction letter, 6 blanks, station increment "%11.3f", 2 blanks
//   "Z"             MMDDYYYY, blank, HH:MM:SS, ".", hundredths "%2d"
//   "T", "2".."6"   reading string (12), blank, HHMMSScc
//   "C"             comment text (11), blank, HHMMSScc
//   "S"             station "%11.2f", blank, HHMMSScc
//   "@", "#"        20-character pieces of a GPS sentence; "!" 12 blanks HHMMSScc closes the group
//   "X"             a deleted record (its first character overwritten)
//
// A value too wide for its field never moves the fields after it: a number
// loses decimals until it fits, and one that does not fit even without
// decimals is shown as '*' across its field; texts are cut.
//
// The writers work on dat.fileptr at its current position. Each record goes
// to the operating system before the writer returns (flushed), and to the
// disk at every reopen point and when the file is closed. A writer returns
// false when the disk refused the record (or there is no open file); the file
// then ends with whole records only, and the run should end as on a full disk.
#pragma once
#include <cstddef>

#include "platform/machine/clock.h"
#include "records/record_layout.h"

// --- building records (no file access) --------------------------------------
// Every builder fills exactly kRecordLength bytes of rec, the last a line feed.

void formatIdentification(char* rec);
void formatHeaderRecord(char* rec);
// The four line records "L", "B", "A", "Z" of a line started at d, t.
void formatLineRecords(char (*recs)[kRecordLength], const pc::date& d, const pc::time& t);
// A reading record: the first stringLength bytes (of the model of the build) of the received string
// (len bytes of rr, any byte values), blank-padded to 12; position 0 becomes the place in the
// station ("T" for 1, "2".."6"; any other place gives "T").
void formatReading(char* rec, const char* rr, size_t len, int place, const pc::time& t);
// A comment record; text is cut at 11 characters and blank-padded.
void formatComment(char* rec, const char* text, const pc::time& t);
void formatStation(char* rec, float station, const pc::time& t);
// HHMMSScc into 8 characters at out (no terminator).
void formatTimeOfDay(char* out, const pc::time& t);
// The records of one GPS group into out (kRecordLength bytes a record, as many
// as needed, capacity given in bytes). Returns the number of records, or 0 when
// out is too small.
int formatGpsGroup(char* out, size_t capacity, const char* sss, const pc::time& czasstamp);

// --- the open data file ------------------------------------------------------

// Opens dat.datafile for a run, emptied ("w+b"); iback = 0.
bool openDataFileForRun();
// Syncs the file to the disk and closes it; fileptr becomes null. True when
// no file is open.
bool closeDataFile();
// Writes one record at the current position, then applies the reopen rule.
bool writeRecord(const char* rec);
bool writeHeader();      // identification and "H" records
bool writeNewLine();     // "L" "B" "A" "Z" with the current date and time
bool writeNewStation();  // "S" with currStation and the current time
// One GPS group with its time stamp, placed by the gpsster state (see records.cpp).
bool writegps(const char* sss, pc::time czasstamp, int dl);
// A reading record from the zero-terminated string rr (the meter's NUL ends a
// string on the wire, so every other byte value can be in it), at place 1..6,
// stamped with the time of day it was read.
bool writeReadingRecord(const char* rr, int place, const pc::time& taken);
// A comment record: text (cut at 11 characters) stamped with the time it ended.
bool writeCommentRecord(const char* text, const pc::time& ended);

// Reads the record at pos into rec (kRecordLength bytes); the position is left
// in front of it. False when there is no whole record there.
bool readRecordAt(long pos, char* rec);
// Marks the record at pos deleted ("X") in place; the position is left in front
// of it. Does not count towards the reopen rule.
bool markDeleted(long pos);
