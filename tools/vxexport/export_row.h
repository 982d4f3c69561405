// What vxexport hands from the data file to the writers: one row for each
// reading, comment and station set by hand, with its line, station, time
// and, where the file's GPS groups allow, its position.
#pragma once
#include <cstdint>

#include "core/decoded_reading.h"
#include "core/model.h"
#include "records/record_reader.h"
#include "station_unit.h"

// Time on the logger's clock: hundredths of a second since 1 January 1970
// of the date the logger had (a day number and the time of day).
using LoggerTime = int64_t;
constexpr LoggerTime kHundredthsPerDay = 24LL * 60 * 60 * 100;

enum class RowKind : uint8_t { Reading, Comment, Station };

struct Position {
  enum class How : uint8_t { None, Interpolated, Nearest, Extrapolated };
  How how = How::None;
  double latitude = 0.0, longitude = 0.0;
  double altitude = 0.0;  // metres above mean sea level
  bool hasAltitude = false;
  int quality = 0;
  int satellites = -1;
  double hdop = -1.0;
  // The GPS clock less the logger's at the fix (seconds; the time zone of
  // the logger's clock and its drift): a row's moment in UTC is its logger
  // time plus this.
  bool hasUtc = false;
  double utcLessLogger = 0.0;
};

// A place in metres in the export's projected or local system (easting and
// northing, or x and y from line and station).
struct Planar {
  bool has = false;
  double x = 0.0, y = 0.0;
};

// GGA fix qualities, a bit each (bit q for quality q). By default a fix is
// one of quality 1 to 5 (GPS, DGPS, PPS, RTK fixed, RTK float): 6
// (estimated, dead reckoning), 7 (manual input) and 8 (simulator) are no
// measured position.
constexpr unsigned kMeasuredFixes = 0x3Eu;
constexpr int kQualities = 16;  // 0..15; a higher quality counts as 15

// A usable GGA fix with the logger's time stamp of its group.
struct Fix {
  LoggerTime at = 0;
  int lineNumber = 0;  // the line of the file it was stored in (as Row::lineNumber)
  Position where;      // how is None
};

struct Row {
  RowKind kind = RowKind::Reading;
  bool deleted = false;
  long record = 0;  // byte position of the record in its file
  const char* file = "";
  const MeterModel* model = nullptr;
  int lineNumber = 0;  // lines of the file counted from 1; 0 before the first
  char line[9] = {};
  char direction = ' ';
  bool hasStation = false;
  double station = 0.0;
  StationUnit stationUnit = StationUnit::Count;  // of the line's stations
  int place = 0;                                 // 1..6 for readings whose place is known
  bool hasDate = false;
  int year = 0, month = 0, day = 0;
  bool hasTime = false;
  TimeOfDay time;
  LoggerTime at = 0;  // valid with hasTime
  DecodedReading values;
  char comment[12] = {};
  Position position;
  Planar planar;  // with a projected or local system
};

// Where rows go, in file order.
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void row(const Row& r) = 0;
};
