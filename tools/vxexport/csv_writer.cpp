#include "csv_writer.h"

#include <cstring>

CsvWriter::CsvWriter(Output& out, ColumnTable& table) : out_(out), table_(table) {
  const char* sep = "";
  for (const Column& c : table_.columns()) {
    out_.put(sep);
    out_.put(c.name);
    sep = ",";
  }
  out_.put('\n');
}

namespace {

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

char* CsvWriter::format(const std::vector<Value>& values, char* p) {
  const Value* const first = values.data();
  const Value* const end = first + values.size();
  for (const Value* v = first; v != end; ++v) {
    switch (v->encoding) {
      case Encoding::Empty:
        break;
      case Encoding::Text:
        if (v->plain) {
          std::memcpy(p, v->text.data(), v->text.size());
          p += v->text.size();
        } else {
          p = quoted(p, v->text);
        }
        break;
      case Encoding::Flag:
        *p++ = v->flag ? '1' : '0';
        break;
      default:
        p = writeNumber(p, *v);
        break;
    }
    *p++ = ',';
  }
  p[-1] = '\n';  // in place of the last separator
  return p;
}
