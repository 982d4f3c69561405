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
// The formatters take what a record holds as values (the model, the logger
// settings, the survey setup, the file name); the writers of the logger's
// open data file are in datafile/data_file.h.
#pragma once
#include <cstddef>

#include "core/logger_settings.h"
#include "core/model.h"
#include "core/survey_setup.h"
#include "platform/machine/clock.h"
#include "records/record_layout.h"

// --- building records (no file access) --------------------------------------
// Every builder fills exactly kRecordLength bytes of rec, the last a line feed.

// The model's identification, "GRD" or "GPS" (GPS enabled), the unit type,
// and the dipole, logging mode and component of the survey setup.
void formatIdentification(char* rec, const MeterModel& model, const LoggerSettings& settings,
                          const SurveySetup& setup);
// The base name of fileName (up to its dot) and the increment of the
// configured logging mode.
void formatHeaderRecord(char* rec, const char* fileName, const SurveySetup& setup);
// The four line records "L", "B", "A", "Z" of a line of setup started at d, t.
void formatLineRecords(char (*recs)[kRecordLength], const SurveySetup& setup, const pc::date& d,
                       const pc::time& t);
// A reading record: the first stringLength bytes (of model) of the received string (len bytes
// of rr, any byte values), blank-padded to 12; position 0 becomes the place in the station
// ("T" for 1, "2".."6"; any other place gives "T").
void formatReading(char* rec, const MeterModel& model, const char* rr, size_t len, int place,
                   const pc::time& t);
// A comment record; text is cut at 11 characters and blank-padded.
void formatComment(char* rec, const char* text, const pc::time& t);
void formatStation(char* rec, float station, const pc::time& t);
// HHMMSScc into 8 characters at out (no terminator).
void formatTimeOfDay(char* out, const pc::time& t);
// The records of one GPS group into out (kRecordLength bytes a record, as many
// as needed, capacity given in bytes). Returns the number of records, or 0 when
// out is too small.
int formatGpsGroup(char* out, size_t capacity, const char* sentence, const pc::time& stamp);
