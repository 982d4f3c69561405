#include "csv_writer.h"

#include <cstring>

#include "column_encode.h"

CsvWriter::CsvWriter(Output& out, ColumnTable& table)
    : out_(out), table_(table), last_(table.size()) {
  const char* sep = "";
  for (const Column& c : table_.columns()) {
    out_.put(sep);
    out_.put(c.name);
    sep = ",";
  }
  out_.put('\n');
}

namespace {

// A short text copied inline (most are a few bytes: a call to memcpy would
// cost more than the copy); only the n bytes at s are read.
char* copyText(char* p, const char* s, size_t n) {
  if (n >= 8 && n <= 16) {
    std::memcpy(p, s, 8);
    std::memcpy(p + n - 8, s + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(p, s, 4);
    std::memcpy(p + n - 4, s + n - 4, 4);
  } else if (n < 4) {
    for (size_t i = 0; i < n; ++i) p[i] = s[i];
  } else {
    std::memcpy(p, s, n);
  }
  return p + n;
}

char* quoted(char* p, std::string_view s) {
  bool quote = false;
  for (char c : s) quote |= c == ',' || c == '"' || c == '\r' || c == '\n';
  if (!quote) {
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
  }
  *p++ = '"';
  for (char c : s) {
    if (c == '"') *p++ = '"';
    *p++ = c;
  }
  *p++ = '"';
  return p;
}

}  // namespace

// The fields of a row, each followed by its separator, for
// ColumnTable::encode.
struct CsvWriter::Fields {
  char* p;
  Remembered* last;  // the column's

  void empty() { next(p); }
  void text(std::string_view s, bool plain) {
    next(plain ? copyText(p, s.data(), s.size()) : quoted(p, s));
  }
  void flag(bool f) {
    *p = f ? '1' : '0';
    next(p + 1);
  }
  void integer(long i) { next(writeInt(p, i)); }
  void significant(float f) { next(writeFloat(p, f)); }
  template <int D>
  void fixed(double d) {
    remembered<D, Encoding::Fixed>(d);
  }
  template <int D>
  void rounded(double d) {
    remembered<D, Encoding::Rounded>(d);
  }

  void next(char* end) {
    *end = ',';
    p = end + 1;
    ++last;
  }
  // The same number as the last one of its column is copied from that
  // one's text.
  template <int D, Encoding E>
  void remembered(double d) {
    Remembered& m = *last;
    if (m.encoding == E && std::memcmp(&m.number, &d, sizeof d) == 0) {
      std::memcpy(p, m.text, kRememberedText);
      next(p + m.length);
      return;
    }
    char* const end = E == Encoding::Fixed ? writeFixedOf<D>(p, d) : writeRoundedOf<D>(p, d);
    const auto length = static_cast<size_t>(end - p);
    if (length <= kRememberedText) {
      m.number = d;
      m.encoding = E;
      m.length = static_cast<uint8_t>(length);
      std::memcpy(m.text, p, kRememberedText);
    } else {
      m.encoding = Encoding::Empty;
    }
    next(end);
  }
};

void CsvWriter::row(const Row& r) {
  table_.prepare(r);
  // The row is formatted in place: a text takes at most twice its bytes and
  // two quotes, anything else kNumberRoom, each value a separator.
  const size_t bound = 2 * table_.textBytes() + table_.size() * (kNumberRoom + 3);
  const bool inPlace = bound <= Output::kBlock / 4;
  if (!inPlace) scratch_.resize(bound);
  char* const start = inPlace ? out_.room(bound) : scratch_.data();
  Fields fields{start, last_.data()};
  table_.encode(r, fields);
  fields.p[-1] = '\n';  // in place of the last separator
  if (inPlace)
    out_.done(fields.p);
  else
    out_.put(std::string_view(start, static_cast<size_t>(fields.p - start)));
}
