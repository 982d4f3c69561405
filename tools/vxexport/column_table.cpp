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

const char* kindName(RowKind k) {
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

const char* positionName(Position::How h) {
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

char* two(char* p, int v) {
  p[0] = static_cast<char>('0' + v / 10 % 10);
  p[1] = static_cast<char>('0' + v % 10);
  return p + 2;
}

Value text(std::string_view s) {
  Value v;
  v.encoding = Encoding::Text;
  v.text = s;
  return v;
}
Value integer(long i) {
  Value v;
  v.encoding = Encoding::Integer;
  v.integer = i;
  return v;
}
Value number(Encoding e, double d, int decimals = 0) {
  Value v;
  v.encoding = e;
  v.number = d;
  v.decimals = static_cast<uint8_t>(decimals);
  return v;
}
Value flag(bool f) {
  Value v;
  v.encoding = Encoding::Flag;
  v.flag = f;
  return v;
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

const std::vector<Value>& ColumnTable::values(const Row& r) {
  for (Value& v : values_) v.encoding = Encoding::Empty;
  Value* const lead = values_.data();
  Value* const chan = lead + firstChannel_;
  Value* const trail = chan + channels_.names().size();

  if (r.file != file_ || r.lineNumber != line_) {
    if (r.file != file_) fileText_ = Output::utf8(r.file);
    file_ = r.file;
    line_ = r.lineNumber;
    lineText_ = Output::utf8(r.line);
    directionText_ = Output::utf8(std::string_view(&r.direction, 1));
  }
  lead[kFile] = text(fileText_);
  lead[kKind] = text(kindName(r.kind));
  lead[kDeleted] = flag(r.deleted);
  if (r.lineNumber > 0) {
    lead[kLineNo] = integer(r.lineNumber);
    lead[kLine] = text(lineText_);
  }
  if (r.direction != ' ') lead[kDirection] = text(directionText_);
  if (r.hasStation) lead[kStation] = number(Encoding::Rounded, r.station, 3);
  if (r.place > 0) lead[kPlace] = integer(r.place);
  if (r.hasDate) {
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
    lead[kDate] = text(std::string_view(date_, static_cast<size_t>(p - date_)));
  }
  if (r.hasTime) {
    char* p = two(time_, r.time.hour);
    *p++ = ':';
    p = two(p, r.time.minute);
    *p++ = ':';
    p = two(p, r.time.second);
    *p++ = '.';
    p = two(p, r.time.hundredths);
    lead[kTime] = text(std::string_view(time_, static_cast<size_t>(p - time_)));
  }

  const bool reading = r.kind == RowKind::Reading;
  if (reading && r.model) {
    for (int slot = 0; slot < 6; ++slot) {
      if (!r.values.ncivh[slot]) continue;
      const int col = channels_.column(*r.model, slot);
      if (col >= 0) chan[col] = number(Encoding::Significant, r.values.civh[slot]);
    }
  }
  if (reading) {
    trail[kDipole] = text(std::string_view(&r.values.dip, 1));
    trail[kGain] = integer(r.values.gain);
    if (r.model && r.model->hasStatus) trail[kMarker] = flag(r.values.mkr == 'M');
  }
  if (r.kind == RowKind::Comment) {
    commentText_ = Output::utf8(r.comment);
    trail[kComment] = text(commentText_);
  }

  // Without planar columns, the columns after the longitude sit two places
  // earlier than the enumeration says.
  Value* const after = planar_ ? trail : trail - 2;
  if (planar_ && r.planar.has) {
    trail[kX] = number(Encoding::Rounded, r.planar.x, 3);
    trail[kY] = number(Encoding::Rounded, r.planar.y, 3);
  }
  const Position& p = r.position;
  if (p.how != Position::How::None) {
    trail[kLatitude] = number(Encoding::Fixed, p.latitude, 8);
    trail[kLongitude] = number(Encoding::Fixed, p.longitude, 8);
    if (p.hasAltitude) after[kAltitude] = number(Encoding::Fixed, p.altitude, 2);
    after[kQuality] = integer(p.quality);
    if (p.satellites >= 0) after[kSatellites] = integer(p.satellites);
    if (p.hdop >= 0) after[kHdop] = number(Encoding::Rounded, p.hdop, 2);
    after[kPosition] = text(positionName(p.how));
  }
  return values_;
}

void putNumber(Output& out, const Value& v) {
  switch (v.encoding) {
    case Encoding::Integer:
      out.putInt(v.integer);
      break;
    case Encoding::Fixed:
      out.putFixed(v.number, v.decimals);
      break;
    case Encoding::Rounded:
      out.putRounded(v.number, v.decimals);
      break;
    case Encoding::Significant:
      out.putFloat(static_cast<float>(v.number));
      break;
    case Encoding::Empty:
    case Encoding::Text:
    case Encoding::Flag:
      break;
  }
}
