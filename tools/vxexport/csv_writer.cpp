#include "csv_writer.h"

#include <cstring>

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

void CsvWriter::row(const Row& r) {
  const std::vector<Value>& values = table_.values(r);
  // The row is formatted in place: a text takes at most twice its bytes and
  // two quotes, anything else kNumberRoom, each value a separator.
  const size_t bound = 2 * table_.textBytes() + values.size() * (kNumberRoom + 3);
  if (bound > Output::kBlock / 4) {
    scratch_.resize(bound);
    out_.put(std::string_view(
        scratch_.data(), static_cast<size_t>(format(values, scratch_.data()) - scratch_.data())));
    return;
  }
  out_.done(format(values, out_.room(bound)));
}

char* CsvWriter::number(char* p, const Value& v, Remembered& last) {
  if (last.encoding == v.encoding && last.decimals == v.decimals &&
      std::memcmp(&last.number, &v.number, sizeof v.number) == 0) {
    std::memcpy(p, last.text, kRememberedText);
    return p + last.length;
  }
  char* const end = v.encoding == Encoding::Fixed ? writeFixed(p, v.number, v.decimals)
                                                  : writeRounded(p, v.number, v.decimals);
  const auto length = static_cast<size_t>(end - p);
  if (length <= kRememberedText) {
    last.number = v.number;
    last.decimals = v.decimals;
    last.encoding = v.encoding;
    last.length = static_cast<uint8_t>(length);
    std::memcpy(last.text, p, kRememberedText);
  } else {
    last.encoding = Encoding::Empty;
  }
  return end;
}

char* CsvWriter::format(const std::vector<Value>& values, char* p) {
  const Value* const first = values.data();
  const Value* const end = first + values.size();
  Remembered* last = last_.data();
  for (const Value* v = first; v != end; ++v, ++last) {
    switch (v->encoding) {
      case Encoding::Empty:
        break;
      case Encoding::Text:
        if (v->plain) {
          p = copyText(p, v->text.data(), v->text.size());
        } else {
          p = quoted(p, v->text);
        }
        break;
      case Encoding::Flag:
        *p++ = v->flag ? '1' : '0';
        break;
      case Encoding::Integer:
        p = writeInt(p, v->integer);
        break;
      case Encoding::Significant:
        p = writeFloat(p, static_cast<float>(v->number));
        break;
      case Encoding::Fixed:
      case Encoding::Rounded:
        p = number(p, *v, *last);
        break;
    }
    *p++ = ',';
  }
  p[-1] = '\n';  // in place of the last separator
  return p;
}
