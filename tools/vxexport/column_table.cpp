#include "column_table.h"

#include <cstring>

namespace {

// The columns around the channel columns, in order.
enum Leading : size_t {
  kFile,
  kKind,
  kDeleted,
  kLineNo,
  kLine,
  kDirection,
  kStation,
  kPlace,
  kDate,
  kTime,
  kLeading,  // the channel columns follow
};
enum Trailing : size_t {
  kDipole,
  kGain,
  kMarker,
  kComment,
  kLatitude,
  kLongitude,
  kX,  // only with planar columns
  kY,
  kAltitude,
  kQuality,
  kSatellites,
  kHdop,
  kPosition,
};

const Column kLeadingColumns[] = {
    {"file", ColumnType::Text},    {"kind", ColumnType::Text},
    {"deleted", ColumnType::Flag}, {"line_no", ColumnType::Integer},
    {"line", ColumnType::Text},    {"direction", ColumnType::Text},
    {"station", ColumnType::Real}, {"place", ColumnType::Integer},
    {"date", ColumnType::Text},    {"time", ColumnType::Text},
};
const Column kTrailingColumns[] = {
    {"dipole", ColumnType::Text},
    {"gain", ColumnType::Integer},
    {"marker", ColumnType::Flag},
    {"comment", ColumnType::Text},
    {"latitude", ColumnType::Real, Coordinate::Latitude},
    {"longitude", ColumnType::Real, Coordinate::Longitude},
    {"easting", ColumnType::Real, Coordinate::X},
    {"northing", ColumnType::Real, Coordinate::Y},
    {"altitude_m", ColumnType::Real},
    {"fix_quality", ColumnType::Integer},
    {"satellites", ColumnType::Integer},
    {"hdop", ColumnType::Real},
    {"position", ColumnType::Text},
};
static_assert(sizeof kLeadingColumns / sizeof *kLeadingColumns == kLeading);
static_assert(sizeof kTrailingColumns / sizeof *kTrailingColumns == kPosition + 1);

std::string_view kindName(RowKind k) {
  switch (k) {
    case RowKind::Reading:
      return "reading";
    case RowKind::Comment:
      return "comment";
    case RowKind::Station:
      return "station";
  }
  return "";
}

std::string_view positionName(Position::How h) {
  switch (h) {
    case Position::How::Interpolated:
      return "interpolated";
    case Position::How::Nearest:
      return "nearest";
    case Position::How::None:
      break;
  }
  return "";
}

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Two digits (of v's last two).
char* two(char* p, int v) {
  std::memcpy(p, kPairs + static_cast<unsigned>(v) % 100 * 2, 2);
  return p + 2;
}

// The setters write in place: a row's values are set anew for every row.
void setEmpty(Value& v) {
  v.encoding = Encoding::Empty;
}
void setText(Value& v, std::string_view s, bool plain) {
  v.encoding = Encoding::Text;
  v.text = s;
  v.plain = plain;
}
void setInteger(Value& v, long i) {
  v.encoding = Encoding::Integer;
  v.integer = i;
}
void setNumber(Value& v, Encoding e, double d, int decimals = 0) {
  v.encoding = e;
  v.number = d;
  v.decimals = static_cast<uint8_t>(decimals);
}
void setFlag(Value& v, bool f) {
  v.encoding = Encoding::Flag;
  v.flag = f;
}

}  // namespace

ColumnTable::ColumnTable(const ChannelColumns& channels, PlanarColumns planar)
    : channels_(channels), planar_(planar != PlanarColumns::None) {
  columns_.assign(std::begin(kLeadingColumns), std::end(kLeadingColumns));
  firstChannel_ = columns_.size();
  for (const std::string& n : channels.names()) columns_.push_back({n, ColumnType::Real});
  const size_t trailing = columns_.size();
  columns_.insert(columns_.end(), std::begin(kTrailingColumns), std::end(kTrailingColumns));
  if (planar == PlanarColumns::LocalXY) {
    columns_[trailing + kX].name = "x";
    columns_[trailing + kY].name = "y";
  } else if (planar == PlanarColumns::None) {
    columns_.erase(columns_.begin() + static_cast<long>(trailing + kX),
                   columns_.begin() + static_cast<long>(trailing + kY + 1));
  }
  values_.resize(columns_.size());
}

int ColumnTable::column(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].name == name) return static_cast<int>(i);
  return -1;
}

int ColumnTable::column(Coordinate c) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].coordinate == c) return static_cast<int>(i);
  return -1;
}

bool plainText(std::string_view s) {
  for (const char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
          c == '-' || c == '_' || c == '.' || c == ':' || c == '/' || c == '+'))
      return false;
  return true;
}

const std::vector<Value>& ColumnTable::values(const Row& r) {
  Value* const lead = values_.data();
  Value* const chan = lead + firstChannel_;
  const size_t channels = channels_.names().size();
  Value* const trail = chan + channels;

  if (r.file != file_ || r.lineNumber != line_) {
    if (r.file != file_) {
      fileText_ = Output::utf8(r.file);
      filePlain_ = plainText(fileText_);
    }
    file_ = r.file;
    line_ = r.lineNumber;
    lineText_ = Output::utf8(r.line);
    linePlain_ = plainText(lineText_);
    directionText_ = Output::utf8(std::string_view(&r.direction, 1));
    directionPlain_ = plainText(directionText_);
  }
  // The other texts have at most 12 bytes each.
  textBytes_ = fileText_.size() + lineText_.size() + directionText_.size() + 12 * size();
  setText(lead[kFile], fileText_, filePlain_);
  setText(lead[kKind], kindName(r.kind), true);
  setFlag(lead[kDeleted], r.deleted);
  if (r.lineNumber > 0) {
    setInteger(lead[kLineNo], r.lineNumber);
    setText(lead[kLine], lineText_, linePlain_);
  } else {
    setEmpty(lead[kLineNo]);
    setEmpty(lead[kLine]);
  }
  if (r.direction != ' ')
    setText(lead[kDirection], directionText_, directionPlain_);
  else
    setEmpty(lead[kDirection]);
  if (r.hasStation)
    setNumber(lead[kStation], Encoding::Rounded, r.station, 3);
  else
    setEmpty(lead[kStation]);
  if (r.place > 0)
    setInteger(lead[kPlace], r.place);
  else
    setEmpty(lead[kPlace]);
  if (r.hasDate) {
    if (r.year != dateOf_[0] || r.month != dateOf_[1] || r.day != dateOf_[2]) {
      dateOf_[0] = r.year;
      dateOf_[1] = r.month;
      dateOf_[2] = r.day;
      char* p = date_;
      if (r.year >= 1000 && r.year <= 9999) {
        p = two(two(p, r.year / 100), r.year % 100);
      } else {
        const std::string y = std::to_string(r.year);
        std::memcpy(p, y.data(), y.size());
        p += y.size();
      }
      *p++ = '-';
      p = two(p, r.month);
      *p++ = '-';
      p = two(p, r.day);
      dateLength_ = static_cast<size_t>(p - date_);
    }
    setText(lead[kDate], std::string_view(date_, dateLength_), true);
  } else {
    setEmpty(lead[kDate]);
  }
  if (r.hasTime) {
    char* p = two(time_, r.time.hour);
    *p++ = ':';
    p = two(p, r.time.minute);
    *p++ = ':';
    p = two(p, r.time.second);
    *p++ = '.';
    p = two(p, r.time.hundredths);
    setText(lead[kTime], std::string_view(time_, static_cast<size_t>(p - time_)), true);
  } else {
    setEmpty(lead[kTime]);
  }

  for (size_t c = 0; c < channels; ++c) setEmpty(chan[c]);
  const bool reading = r.kind == RowKind::Reading;
  if (reading && r.model) {
    for (int slot = 0; slot < 6; ++slot) {
      if (!r.values.ncivh[slot]) continue;
      const int col = channels_.column(*r.model, slot);
      if (col >= 0) setNumber(chan[col], Encoding::Significant, r.values.civh[slot]);
    }
  }
  if (reading) {
    setText(trail[kDipole], std::string_view(&r.values.dip, 1), plainText({&r.values.dip, 1}));
    setInteger(trail[kGain], r.values.gain);
    if (r.model && r.model->hasStatus)
      setFlag(trail[kMarker], r.values.mkr == 'M');
    else
      setEmpty(trail[kMarker]);
  } else {
    setEmpty(trail[kDipole]);
    setEmpty(trail[kGain]);
    setEmpty(trail[kMarker]);
  }
  if (r.kind == RowKind::Comment) {
    commentText_ = Output::utf8(r.comment);
    setText(trail[kComment], commentText_, plainText(commentText_));
    textBytes_ += commentText_.size();
  } else {
    setEmpty(trail[kComment]);
  }

  // Without planar columns, the columns after the longitude sit two places
  // earlier than the enumeration says.
  Value* const after = planar_ ? trail : trail - 2;
  if (planar_ && r.planar.has) {
    setNumber(trail[kX], Encoding::Rounded, r.planar.x, 3);
    setNumber(trail[kY], Encoding::Rounded, r.planar.y, 3);
  } else if (planar_) {
    setEmpty(trail[kX]);
    setEmpty(trail[kY]);
  }
  const Position& p = r.position;
  if (p.how != Position::How::None) {
    setNumber(trail[kLatitude], Encoding::Fixed, p.latitude, 8);
    setNumber(trail[kLongitude], Encoding::Fixed, p.longitude, 8);
    if (p.hasAltitude)
      setNumber(after[kAltitude], Encoding::Fixed, p.altitude, 2);
    else
      setEmpty(after[kAltitude]);
    setInteger(after[kQuality], p.quality);
    if (p.satellites >= 0)
      setInteger(after[kSatellites], p.satellites);
    else
      setEmpty(after[kSatellites]);
    if (p.hdop >= 0)
      setNumber(after[kHdop], Encoding::Rounded, p.hdop, 2);
    else
      setEmpty(after[kHdop]);
    setText(after[kPosition], positionName(p.how), true);
  } else {
    setEmpty(trail[kLatitude]);
    setEmpty(trail[kLongitude]);
    for (size_t c = kAltitude; c <= kPosition; ++c) setEmpty(after[c]);
  }
  return values_;
}

char* writeNumber(char* p, const Value& v) {
  switch (v.encoding) {
    case Encoding::Integer:
      return writeInt(p, v.integer);
    case Encoding::Fixed:
      return writeFixed(p, v.number, v.decimals);
    case Encoding::Rounded:
      return writeRounded(p, v.number, v.decimals);
    case Encoding::Significant:
      return writeFloat(p, static_cast<float>(v.number));
    case Encoding::Empty:
    case Encoding::Text:
    case Encoding::Flag:
      break;
  }
  return p;
}

void putNumber(Output& out, const Value& v) {
  out.done(writeNumber(out.room(kNumberRoom), v));
}
