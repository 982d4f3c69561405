/*
 * Turns the records of one logger file into rows, fixes, clock times and pauses for a sink.
 * walkFile() pulls the records itself, while RecordWalker is fed them one at a time; both insist
 * on an identification record first and then pass each later record to a Walk. The Walk carries
 * what later records depend on: the current line, the station count, the day clock and the
 * compcurr of the last good reading. Records must therefore come once each and in file order, or
 * the stations and dates after a slip can be wrong.
 */
#include "file_walk.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/reading_decode.h"
#include "records/station_walk.h"

// Years are counted from March, so the leap day falls at the end of a year and needs no special
// case. 1970-01-01 becomes year 1969 with era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 +
// 135080 - 719468 = 0.
long daysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(long z, int* year, int* month, int* day) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March here: doy 306 gives mp 10, which is January, and the year then goes up
  // by one again.
  const long mp = (5 * doy + 2) / 153;
  *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<int>(yoe + era * 400 + (*month <= 2));
}

namespace {

constexpr long kHalfDay = kHundredthsPerDay / 2;

// The date of each time stamp: the line's date from its "Z" record, and a
// day more whenever the time of day runs backwards past midnight (by more
// than half a day: a clock set back a little is no new day).
struct DayClock {
  bool dated = false;
  long day = 0;
  long previous = -1;

  void startLine(const LineGroup& g) {
    dated =
        g.hasTime && g.year >= 1980 && g.month >= 1 && g.month <= 12 && g.day >= 1 && g.day <= 31;
    // Without a usable date the old day number stays and goes on counting, but dated is false, so
    // rowAt() gives its rows no date.
    if (dated) day = daysFromCivil(g.year, g.month, g.day);
    // Starting from the line's own time lets the first record after it show a midnight: a line
    // begun at 23:50 with a reading at 00:05 puts that reading on the next day.
    if (g.hasTime && g.time.valid()) previous = g.time.sinceMidnight();
  }
  // Changes the clock, so call it once for each stamped record, in file order.
  LoggerTime at(const TimeOfDay& t) {
    const long tod = t.sinceMidnight();
    // From 23:59:00 (8634000) to 00:01:00 (6000) the time falls by more than 4320000, so the day
    // goes up; a clock set back an hour stays on its day. The -1 at the start means there is no
    // earlier time to compare with.
    if (previous >= 0 && tod < previous - kHalfDay) ++day;
    previous = tod;
    return day * kHundredthsPerDay + tod;
  }
};

bool validTime(const TimeOfDay& t) {
  return t.valid() && t.hour < 24 && t.minute < 60 && t.second < 60;
}

std::string where(long pos) {
  return "record " + std::to_string(pos / kRecordLength + 1) + " (byte " + std::to_string(pos) +
         ")";
}

std::string printable(const char* s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n && s[i]; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // Quotes and backslashes are escaped too, since the messages put this text in quotes: a quote
    // comes out as \x22. The text ends at the first NUL.
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      out.push_back(s[i]);
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      out += b;
    }
  }
  return out;
}

// The GGA's UTC time of day less the logger's time of the group, the days
// chosen so that the logger's clock is nearest the local solar time of the
// fix (the receiver's UTC has no date).
double utcLessLogger(double utcSeconds, LoggerTime at, double longitude) {
  constexpr double kDay = 86400.0;
  double d = utcSeconds - static_cast<double>(at % kHundredthsPerDay) / 100.0;
  // One degree of longitude is 240 seconds of solar time. At longitude -120 solar is 28800; a
  // logger at 18:00 and a UTC of 02:00 give d = -57600, and adding one day makes it 28800, eight
  // hours.
  const double solar = -longitude * 240.0;  // UTC less local solar time
  d += std::round((solar - d) / kDay) * kDay;
  return d;
}

// Keeps references to the options, the sink and the counts, so all three must outlive it. Call
// identification() before item(), because decoding needs the model it sets.
class Walk {
 public:
  Walk(const char* name, const WalkOptions& o, WalkSink& sink, FileCounts& counts)
      : o_(o), sink_(sink), counts_(counts) {
    base_.file = name;
  }
  void identification(const Identification& id);
  void item(const Item& it);

 private:
  void damaged(long pos, const std::string& why) {
    ++counts_.damaged;
    if (o_.damaged) o_.damaged(where(pos) + ": " + why + "; skipped");
  }
  // A row at the current line with the time of its record.
  Row rowAt(RowKind kind, long pos, const TimeOfDay& t);
  void reading(const Item& it);
  void deleted(const Item& it);
  void gps(const Item& it);

  const WalkOptions& o_;
  WalkSink& sink_;
  FileCounts& counts_;
  Row base_;  // model, file, line of the rows to come
  DecodeSettings decode_;
  int16_t compcurr_ = 0;
  int instrumentMode_ = -1, unitType_ = -1;  // of the identification record
  StationWalk stations_;
  DayClock days_;
  long civilDay_ = -1;  // the day whose date civil_ holds
  int civil_[3] = {};
};

void Walk::identification(const Identification& id) {
  base_.model = id.model;
  instrumentMode_ = id.instrumentMode;
  unitType_ = id.unitType;
  // A negative component means the record names none, and the decoder's default stays.
  decode_.component = id.component >= 0 ? id.component : decode_.component;
  decode_.manualMode = id.instrumentMode == 2;
}

Row Walk::rowAt(RowKind kind, long pos, const TimeOfDay& t) {
  Row r = base_;
  r.kind = kind;
  r.record = pos;
  r.hasStation = stations_.known();
  r.station = stations_.current();
  // A record without a valid time does not touch the day clock, so it cannot cause a false
  // midnight.
  if (validTime(t)) {
    r.hasTime = true;
    r.time = t;
    r.at = days_.at(t);
    r.hasDate = days_.dated;
    if (r.hasDate) {
      // The calendar date is worked out only when the day changes. The -1 that civilDay_ starts
      // with matches no dated day, as dates before 1980 are refused.
      if (days_.day != civilDay_) {
        civilDay_ = days_.day;
        civilFromDays(civilDay_, &civil_[0], &civil_[1], &civil_[2]);
      }
      r.year = civil_[0];
      r.month = civil_[1];
      r.day = civil_[2];
    }
  }
  return r;
}

void Walk::reading(const Item& it) {
  const ReadingRecord& rec = it.reading;
  // Counted before the string is decoded, so that a reading which fails to decode still takes its
  // place in the station count.
  const double station = stations_.reading(rec.place);
  char rr[13];
  std::memcpy(rr, rec.text, sizeof rr);
  rr[0] = 'T';
  DecodedReading values;
  if (!decodeValidReading(rr, *base_.model, decode_, compcurr_, &values)) {
    damaged(it.pos, "a reading string that does not decode (\"" + printable(rec.text, 12) + "\")");
    return;
  }
  Row r = rowAt(RowKind::Reading, it.pos, rec.time);
  // Such a reading counts both as damaged and as a reading, since its values are still exported.
  if (!r.hasTime) damaged(it.pos, "a reading without a time of day; exported without it");
  r.station = station;
  r.place = rec.place;
  r.values = values;
  // The next reading is decoded with this value, so it is taken only from a reading that decoded.
  compcurr_ = r.values.compcurr;
  ++counts_.readings;
  sink_.row(r);
}

// A deleted record keeps all but its first character: a reading when its
// string decodes and its time is there, otherwise a comment.
void Walk::deleted(const Item& it) {
  char rr[13];
  std::memcpy(rr, it.raw, 12);
  rr[0] = 'T';
  rr[12] = 0;
  const TimeOfDay t = parseTimeOfDay(it.raw + 13);
  const bool isReading = readingFieldsValid(rr, *base_.model) && validTime(t);
  // The station count is told of a deleted reading before the option is looked at, so the stations
  // of the other rows do not depend on whether deleted records are exported.
  const double station = isReading ? stations_.deletedReading() : stations_.current();
  if (!o_.deleted) {
    if (!isReading) sink_.pause(base_.lineNumber);  // a comment was typed there
    return;
  }
  Row r = rowAt(isReading ? RowKind::Reading : RowKind::Comment, it.pos, t);
  r.deleted = true;
  if (isReading) {
    r.station = station;
    // Uses the running compcurr_ but does not update it: a deleted reading has no effect on how
    // later ones decode.
    r.values = decodeReading(rr, *base_.model, decode_, compcurr_);
  } else {
    CommentRecord c;
    parseComment(it.raw, c);
    std::memcpy(r.comment, c.text, sizeof r.comment);
  }
  ++counts_.deleted;
  sink_.row(r);
}

void Walk::gps(const Item& it) {
  if (!o_.gps) return;
  const GpsGroup& g = it.gps;
  GpsCounts& n = counts_.gps;
  GgaFix gga;
  const GroupUse use = gpsGroupUse(g, o_.fixQualities, &gga);
  if (use == GroupUse::Fragment) {
    ++n.fragments;
    return;
  }
  if (use == GroupUse::Unstamped) {
    ++n.unstamped;
    return;
  }
  // From here the group has a valid stamp, so it moves the day clock and tells the sink the time
  // even when it gives no fix.
  const LoggerTime at = days_.at(g.stamp);
  sink_.clock(at);
  switch (use) {
    case GroupUse::Other:
      ++n.other;
      return;
    case GroupUse::BadChecksum:
      ++n.badChecksum;
      return;
    case GroupUse::NoChecksum:
      ++n.noChecksum;
      return;
    case GroupUse::NoFix:
      ++n.noFix;
      return;
    case GroupUse::NotAccepted:
      // Qualities past the end of the table share its last entry. gpsGroupUse() has already turned
      // away zero and negative ones, so the index stays in range.
      ++n.notAccepted[std::min(gga.quality, kQualities - 1)];
      return;
    default:
      break;
  }
  Fix f;
  f.at = at;
  f.lineNumber = base_.lineNumber;
  f.where.latitude = gga.latitude;
  f.where.longitude = gga.longitude;
  f.where.altitude = gga.altitude;
  f.where.hasAltitude = gga.hasAltitude;
  f.where.quality = gga.quality;
  f.where.satellites = gga.satellites;
  f.where.hdop = gga.hdop;
  if (gga.utcSeconds >= 0) {
    f.where.hasUtc = true;
    f.where.utcLessLogger = utcLessLogger(gga.utcSeconds, at, gga.longitude);
  }
  ++n.used;
  if (o_.fix) o_.fix(f);
  sink_.fix(f);
}

void Walk::item(const Item& it) {
  switch (it.kind) {
    case ItemKind::Identification:  // only ever the first record
    case ItemKind::Header:
      break;
    case ItemKind::Line: {
      const LineGroup& g = it.line;
      if (!(g.hasName && g.hasStart && g.hasDirection && g.hasTime))
        damaged(it.pos, "a survey line without all of its L, B, A and Z records; the rest is used");
      // Goes up even for an incomplete line, so that its rows are kept apart from those of the
      // line before.
      ++base_.lineNumber;
      std::memcpy(base_.line, g.name, sizeof base_.line);
      base_.direction = g.hasDirection ? g.direction : ' ';
      stations_.startLine(g.startStation, g.stationInc);
      base_.stationUnit =
          stationUnit(instrumentMode_, unitType_, g.hasDirection ? g.stationInc : 1.0);
      days_.startLine(g);
      if (g.hasTime && validTime(g.time))
        sink_.clock(days_.day * kHundredthsPerDay + g.time.sinceMidnight());
      break;
    }
    case ItemKind::Reading:
      reading(it);
      break;
    case ItemKind::Comment: {
      Row r = rowAt(RowKind::Comment, it.pos, it.comment.time);
      std::memcpy(r.comment, it.comment.text, sizeof r.comment);
      ++counts_.comments;
      sink_.row(r);
      break;
    }
    case ItemKind::Station: {
      // Set before the row is made, so that the row carries the new station.
      stations_.setStation(it.station.station);
      Row r = rowAt(RowKind::Station, it.pos, it.station.time);
      ++counts_.stations;
      sink_.row(r);
      break;
    }
    case ItemKind::Gps:
      gps(it);
      break;
    case ItemKind::Deleted:
      deleted(it);
      break;
    case ItemKind::Damaged:
      damaged(it.pos, it.problem);
      break;
  }
}

// The first record: the identification of a model we know.
bool identified(const Item& item, std::string* error) {
  if (item.kind == ItemKind::Identification && item.identification.model) return true;
  *error = "not a data file of a meter model we know (its first record is \"" +
           printable(item.raw, kRecordLength - 1) + "\")";
  return false;
}

}  // namespace

// The tests run from the sentence's form to its content, and the first that fails names the
// reason. *gga is filled only once the checksum has passed, so read it only for Fix and
// NotAccepted.
GroupUse gpsGroupUse(const GpsGroup& g, unsigned fixQualities, GgaFix* gga) {
  if (g.sentence.empty() || g.sentence[0] != '$') return GroupUse::Fragment;
  if (!g.stamped || !validTime(g.stamp)) return GroupUse::Unstamped;
  if (!nmeaIsType(g.sentence, "GGA")) return GroupUse::Other;
  if (!nmeaChecksumOk(g.sentence))
    return g.sentence.find('*') == std::string::npos ? GroupUse::NoChecksum : GroupUse::BadChecksum;
  if (!parseGga(g.sentence, *gga) || !gga->hasPosition || gga->quality <= 0) return GroupUse::NoFix;
  const int q = std::min(gga->quality, kQualities - 1);
  // Bit q of the mask accepts quality q: a mask of 6 takes qualities 1 and 2 and refuses 4.
  // Qualities past the table share the top bit.
  return fixQualities >> q & 1u ? GroupUse::Fix : GroupUse::NotAccepted;
}

// Holds its own copy of the options, so the caller's may go away. options must stay declared
// before walk, which is built with a reference to it.
struct RecordWalker::State {
  State(const char* name, const WalkOptions& o, WalkSink& sink, FileCounts& counts)
      : options(o), walk(name, options, sink, counts), counts(counts) {}
  WalkOptions options;
  Walk walk;
  FileCounts& counts;
  bool started = false;
};

RecordWalker::RecordWalker(const char* name, const WalkOptions& options, WalkSink& sink,
                           FileCounts& counts)
    : state_(std::make_unique<State>(name, options, sink, counts)) {}

RecordWalker::~RecordWalker() = default;

bool RecordWalker::start(const Item& first, std::string* error) {
  if (!identified(first, error)) return false;
  state_->counts.unitType = first.identification.unitType;
  state_->counts.gpsOn = first.identification.gps;
  state_->walk.identification(first.identification);
  state_->started = true;
  return true;
}

void RecordWalker::item(const Item& it) {
  // Records that come before a successful start() are dropped, as there is no model to decode them
  // with.
  if (state_->started) state_->walk.item(it);
}

const MeterModel* fileModel(RecordSource& source) {
  char rec[kRecordLength];
  // A first record that is cut short or does not end in a newline names no model.
  if (!readRecord(source, 0, rec) || rec[kRecordLength - 1] != '\n') return nullptr;
  return modelByIdentification(rec, kRecordLength);
}

bool walkFile(RecordSource& source, const char* name, const WalkOptions& options, WalkSink& sink,
              FileCounts& counts, std::string* error) {
  RecordReader reader(source);
  Item item;
  if (!reader.next(item)) {
    *error = "an empty file";
    return false;
  }
  if (!identified(item, error)) return false;
  counts.unitType = item.identification.unitType;
  counts.gpsOn = item.identification.gps;
  Walk walk(name, options, sink, counts);
  walk.identification(item.identification);
  long n = 0;
  while (reader.next(item)) {
    walk.item(item);
    // stop is asked every 4096 records and progress is told every 65536, which works inside this
    // test because 65536 is a multiple of 4096. A walk ended by stop still returns true.
    if ((++n & 0xFFF) != 0) continue;
    if (options.stop && options.stop()) break;
    if (options.progress && (n & 0xFFFF) == 0) options.progress(item.pos);
  }
  return true;
}
