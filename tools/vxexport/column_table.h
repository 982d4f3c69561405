// The columns of a row export, in one table: their names and types, and for
// each row each column's value with how it is written. Every tabular format
// (CSV, GeoJSON properties, ...) is an encoder of this table and nothing
// else, so the formats cannot disagree about a column.
//
// A format gets:
//   - columns(): the column list, in order, fixed for the run (the channel
//     columns of the models exported sit between `time` and `dipole`);
//     each column has a name, the type of its values (for formats that
//     declare a schema) and, for latitude and longitude, the coordinate it
//     holds (for formats that place a row by its geometry);
//   - values(row): for that row, one Value per column, in column order;
//     or encode(row, encoder): the same values handed to the encoder one
//     after the other (values() is encode() into the table of Values).
// and spells each Encoding its own way (CSV: an empty field; JSON: null).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "columns.h"
#include "export_row.h"
#include "output.h"

// How one value of one row is written.
enum class Encoding : uint8_t {
  Empty,        // the row has no value in this column
  Integer,      // Value::integer
  Fixed,        // Value::number with exactly Value::decimals decimals
  Rounded,      // Value::number rounded to at most Value::decimals decimals,
                // trailing zeros dropped (100, 102.5)
  Significant,  // Value::number, a channel value: the logger's 32-bit float
                // to seven significant digits (49.6, not 49.600002)
  Text,         // Value::text: UTF-8 without control characters, unquoted;
                // the format quotes or escapes it as it must
  Flag,         // Value::flag (CSV 1 and 0, JSON true and false)
};

struct Value {
  Encoding encoding = Encoding::Empty;
  uint8_t decimals = 0;   // Fixed, Rounded
  bool flag = false;      // Flag
  bool plain = false;     // Text: plainText(text), so no format quotes or escapes it
  long integer = 0;       // Integer
  double number = 0.0;    // Fixed, Rounded, Significant
  std::string_view text;  // Text: valid until the next values()
};

// Letters, digits, blanks and "-_.:/+" only: a text that every format
// writes as it stands (inside its quotes where it has them).
bool plainText(std::string_view s);

// The type of a column's values other than Empty, for a schema.
enum class ColumnType : uint8_t { Integer, Real, Text, Flag };

// The coordinate a column holds, for formats with a geometry: X and Y are
// easting and northing, or local x and y.
enum class Coordinate : uint8_t { None, Latitude, Longitude, X, Y };

// The columns in metres that follow the longitude, if any.
enum class PlanarColumns : uint8_t { None, EastingNorthing, LocalXY };

struct Column {
  std::string name;  // "station", "cond_V_mS_m": plain ASCII, no quoting needed
  ColumnType type;
  Coordinate coordinate = Coordinate::None;
};

class ColumnTable {
 public:
  explicit ColumnTable(const ChannelColumns& channels, PlanarColumns planar = PlanarColumns::None);
  const std::vector<Column>& columns() const { return columns_; }
  size_t size() const { return columns_.size(); }
  // The column holding a coordinate, or -1.
  int column(Coordinate c) const;
  // The column of a name, or -1.
  int column(std::string_view name) const;
  // The channel columns: [firstChannel(), firstChannel() + channels()).
  size_t firstChannel() const { return firstChannel_; }
  size_t channels() const { return channels_.names().size(); }

  // The values of a row, one per column, in column order (column_encode.cpp).
  const std::vector<Value>& values(const Row& r);
  // The same values without the table of them, for an encoder that writes
  // each as it comes (column_encode.h): prepare(r), then encode(r, e) calls
  // one of e's empty(), text(s, plain), flag(f), integer(i),
  // fixed<decimals>(d), rounded<decimals>(d), significant(f) for each
  // column in order, with what the Value of that column would hold.
  void prepare(const Row& r);
  template <class Encoder>
  void encode(const Row& r, Encoder& e) const;
  // At least the bytes of the texts among the last row's values, for a
  // bound on the size of a row written.
  size_t textBytes() const { return textBytes_; }

 private:
  const ChannelColumns& channels_;
  std::vector<Column> columns_;
  std::vector<Value> values_;
  size_t firstChannel_ = 0;
  bool planar_ = false;
  // Texts of the row that values() points into; the file's and line's
  // names are converted again only when they change.
  const void* file_ = nullptr;
  int line_ = -1;
  std::string fileText_, lineText_, directionText_, commentText_;
  bool filePlain_ = false, linePlain_ = false, directionPlain_ = false;
  bool commentPlain_ = false;
  char date_[16] = {}, time_[12] = {};
  int dateOf_[3] = {-1, -1, -1};  // the year, month and day date_ holds
  size_t dateLength_ = 0, timeLength_ = 0;
  size_t textBytes_ = 0;
  // The row's channel values by channel column.
  std::vector<char> channelHas_;
  std::vector<float> channelValue_;
};

// An Integer, Fixed, Rounded or Significant value in the C locale's form
// (the same in every format); nothing for the others. writeNumber writes at
// p, with room for kNumberRoom bytes, and returns the end.
char* writeNumber(char* p, const Value& v);
void putNumber(Output& out, const Value& v);
