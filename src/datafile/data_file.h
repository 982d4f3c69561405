// The run's open data file (dat.fileptr): the writers of every record kind,
// built by the formatters of records/record_format.h from the logger's
// settings, survey setup and file name.
//
// The writers work on dat.fileptr at its current position. Each record goes
// to the operating system before the writer returns (flushed), or, where the
// machine lets writes wait (a terminal, which paints a few times a second),
// before the screen next shows anything and at most half a second later:
// a record always reaches the operating system before anything shows it,
// with one call for all the records since the last paint; where they wait,
// a refusal puts the screen back to the last record in the file.
//
// Records reach the disk (a data sync) on a wake that puts records out once
// the oldest of them has been with the operating system kSyncAfterMs or
// more, and the machine wakes to sync them kSyncWithinMs after at the
// latest: a power cut loses at most the last second of what the screen
// showed. syncRecords() syncs at once (after the operator's commands), and
// every record goes to the disk at every reopen point and when the file is
// closed. A writer returns false when the disk refused the record, or an
// earlier one or a sync (or there is no open file); the file then ends with
// whole records only, and the run should end as on a full disk.
#pragma once
#include <cstdint>

#include "platform/machine/clock.h"
#include "records/record_layout.h"

constexpr int64_t kSyncAfterMs = 600;
constexpr int64_t kSyncWithinMs = 900;

// Opens dat.datafile for a run, emptied ("w+b"); iback = 0.
bool openDataFileForRun();
// Syncs the file to the disk and closes it; fileptr becomes null. True when
// no file is open.
bool closeDataFile();
// Puts out the records held back; false when the disk refused them (the
// file then ends on its last whole record) or refused some before.
bool flushRecords();
// Puts out the records held back and syncs every record to the disk; false
// as flushRecords, or when the disk refused the sync.
bool syncRecords();
// A held record (or a sync) was refused: the run should end as on a full disk.
bool recordsRefused();
// The reopen point: closes the file, which puts it on the disk, and opens it
// again positioned after its last whole record (a record cut short at its
// end is cut off, so that every record after it is in step); iback = 0.
bool reopenDataFile();
// Writes one record at the current position, then applies the reopen rule.
bool writeRecord(const char* rec);
bool writeHeader();      // identification and "H" records
bool writeNewLine();     // "L" "B" "A" "Z" with the current date and time
bool writeNewStation();  // "S" with currStation and the current time
// One GPS group with its time stamp, placed by the gpsster state (see data_file.cpp).
bool writegps(const char* sentence, pc::time stamp);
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
