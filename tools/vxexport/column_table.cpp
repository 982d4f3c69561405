/*
 * Settles the columns of an export once, then turns one row at a time into the texts and channel
 * values its encoders read. The constructor joins the fixed leading columns, the channel columns
 * and the fixed trailing ones, and renames or removes the planar pair. prepare() fills members
 * that stay valid until the next prepare(), so it has to run before a row is encoded. Texts that
 * repeat from row to row are kept and converted again on a change.
 */
#include "column_table.h"

#include <algorithm>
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

// Entries stand in the order of Leading, whose values serve as indexes into this list.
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
// These checks catch a missing or extra entry but not two swapped ones, so a new column goes to
// the same place in the enum and in the array.
static_assert(sizeof kLeadingColumns / sizeof *kLeadingColumns == kLeading);
static_assert(sizeof kTrailingColumns / sizeof *kTrailingColumns == kPosition + 1);

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Two digits (of v's last two).
char* two(char* p, int v) {
  // The pair for n starts at byte 2n: 7 reads offset 14, "07", and 2024 reads offset 48, "24". The
  // unsigned remainder keeps the offset inside the table for any int.
  std::memcpy(p, kPairs + static_cast<unsigned>(v) % 100 * 2, 2);
  return p + 2;
}

}  // namespace

// Keeps a reference to channels, which has to outlive the table and gain no names afterwards,
// since the columns and the channel arrays get their sizes here. With two channels the trailing
// part starts at 12 and the easting stands at 12 + 6 = 18.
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
    // The end of the range is exclusive, hence kY + 1. The columns from the altitude on move down
    // by two, so their Trailing values are no longer their offsets in this case.
    columns_.erase(columns_.begin() + static_cast<long>(trailing + kX),
                   columns_.begin() + static_cast<long>(trailing + kY + 1));
  }
  values_.resize(columns_.size());
  channelHas_.resize(channels.names().size());
  channelValue_.resize(channels.names().size());
}

int ColumnTable::column(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].name == name) return static_cast<int>(i);
  return -1;
}

// X and Y give -1 in a table without planar columns. Coordinate::None matches column 0, which
// holds no coordinate.
int ColumnTable::column(Coordinate c) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].coordinate == c) return static_cast<int>(i);
  return -1;
}

// An empty text is plain. Bytes of multi-byte UTF-8 characters fall outside the ranges, so a text
// with an accent is not.
bool plainText(std::string_view s) {
  for (const char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
          c == '-' || c == '_' || c == '.' || c == ':' || c == '/' || c == '+'))
      return false;
  return true;
}

void ColumnTable::prepare(const Row& r) {
  // The file is told by its pointer, not its characters: a name must keep its address and contents
  // while its rows pass. The starting values, null and -1, make the first row convert.
  if (r.file != file_ || r.lineNumber != line_) {
    if (r.file != file_) {
      fileText_ = Output::utf8(r.file);
      filePlain_ = plainText(fileText_);
    }
    file_ = r.file;
    line_ = r.lineNumber;
    lineText_ = Output::utf8(r.line);
    linePlain_ = plainText(lineText_);
    // Converted with the line, so the direction of a line's first row stands for all its rows.
    directionText_ = Output::utf8(std::string_view(&r.direction, 1));
    directionPlain_ = plainText(directionText_);
  }
  // The other texts have at most 12 bytes each.
  textBytes_ = fileText_.size() + lineText_.size() + directionText_.size() + 12 * size();
  if (r.hasDate && (r.year != dateOf_[0] || r.month != dateOf_[1] || r.day != dateOf_[2])) {
    dateOf_[0] = r.year;
    dateOf_[1] = r.month;
    dateOf_[2] = r.day;
    char* p = date_;
    if (r.year >= 1000 && r.year <= 9999) {
      // 2024 is written as "20" and then "24"; a year without four digits takes the slower branch
      // at its own length.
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
  if (r.hasTime) {
    char* p = two(time_, r.time.hour);
    *p++ = ':';
    p = two(p, r.time.minute);
    *p++ = ':';
    p = two(p, r.time.second);
    *p++ = '.';
    p = two(p, r.time.hundredths);
    timeLength_ = static_cast<size_t>(p - time_);
  }
  if (r.kind == RowKind::Comment) {
    commentText_ = Output::utf8(r.comment);
    commentPlain_ = plainText(commentText_);
    textBytes_ += commentText_.size();
  }
  // Cleared for each row, so a comment or station does not show the channels of the reading before
  // it. Old numbers stay in channelValue_ and count for nothing while their flag is false.
  std::fill(channelHas_.begin(), channelHas_.end(), false);
  if (r.kind == RowKind::Reading && r.model) {
    for (int slot = 0; slot < 6; ++slot) {
      if (!r.values.ncivh[slot]) continue;
      const int col = channels_.column(*r.model, slot);
      if (col >= 0) {
        channelHas_[static_cast<size_t>(col)] = true;
        channelValue_[static_cast<size_t>(col)] = r.values.civh[slot];
      }
    }
  }
}

// Empty, Text and Flag write nothing and return p as it came, so the caller sees a length of zero.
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
