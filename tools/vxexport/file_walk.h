// One data file, from its records to rows: readings decoded with the model
// of the identification record, stations counted as the logger counted
// them, dates carried over midnight, GPS groups turned into fixes. Damage is
// reported with its record and skipped; reading goes on after it.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "core/nmea_sentence.h"
#include "export_row.h"
#include "records/record_reader.h"

struct GpsCounts {
  long used = 0;
  long badChecksum = 0;
  long noChecksum = 0;
  long noFix = 0;      // no fix, or no position
  long fragments = 0;  // pieces without a sentence start (left over from an overwritten group)
  long unstamped = 0;  // no time stamp record, or one without a time
  long other = 0;      // sentences other than GGA
  long notAccepted[kQualities] = {};  // fixes of a quality not accepted, by quality
  long notAcceptedAll() const {
    long n = 0;
    for (long c : notAccepted) n += c;
    return n;
  }
  long notUsed() const {
    return badChecksum + noChecksum + noFix + fragments + unstamped + other + notAcceptedAll();
  }
};

// What one GPS group is to the positions: a fix (its GGA in *gga), or why not.
enum class GroupUse {
  Fix,
  Fragment,
  Unstamped,
  Other,
  BadChecksum,
  NoChecksum,
  NoFix,
  NotAccepted
};
// fixQualities: the accepted qualities, as kMeasuredFixes.
GroupUse gpsGroupUse(const GpsGroup& g, unsigned fixQualities, GgaFix* gga);

struct FileCounts {
  int unitType = -1;   // of the identification record: 0 metres, 1 feet
  bool gpsOn = false;  // the identification says GPS was on
  long readings = 0, comments = 0, stations = 0, deleted = 0;
  long damaged = 0;
  GpsCounts gps;
};

struct WalkOptions {
  bool deleted = false;                    // deleted readings and comments become rows, marked
  bool gps = true;                         // GPS groups become fixes
  unsigned fixQualities = kMeasuredFixes;  // the GGA qualities that are fixes
  // Called with a message for each damaged record ("record 7 (byte 132): ...").
  std::function<void(const std::string&)> damaged;
  // Called with each fix, as the positions are handed it (a live map's track).
  std::function<void(const Fix&)> fix;
  // Called now and then with the byte position reached.
  std::function<void(long)> progress;
  // Asked now and then: true ends the walk (the output cannot be written).
  std::function<bool()> stop;
};

// What the walk hands on: rows, fixes, the times seen, and the pauses that
// are not rows (a deleted comment, when deleted records are left out).
class WalkSink : public RowSink {
 public:
  virtual void fix(const Fix&) {}
  virtual void clock(LoggerTime) {}
  virtual void pause(int /*lineNumber*/) {}
};

// Walks the file of `source`; rows carry `name` as their file. Returns false
// (with the reason in *error) when it is not a data file of a known model.
bool walkFile(RecordSource& source, const char* name, const WalkOptions& options, WalkSink& sink,
              FileCounts& counts, std::string* error);

// The walk of walkFile() a record at a time, for a caller that reads the
// records itself (a file that is still growing).
class RecordWalker {
 public:
  RecordWalker(const char* name, const WalkOptions& options, WalkSink& sink, FileCounts& counts);
  ~RecordWalker();
  // The file's first record: false (with the reason) when it is not the
  // identification of a model we know; then nothing else is walked.
  bool start(const Item& first, std::string* error);
  // Each later record, in file order.
  void item(const Item& it);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The model named by the identification record of a file, or nullptr.
const MeterModel* fileModel(RecordSource& source);

// Day numbers of the proleptic Gregorian calendar, day 0 = 1970-01-01.
long daysFromCivil(int year, int month, int day);
void civilFromDays(long days, int* year, int* month, int* day);
