#include "csv_writer.h"

CsvWriter::CsvWriter(Output& out, ColumnTable& table) : out_(out), table_(table) {
  const char* sep = "";
  for (const Column& c : table_.columns()) {
    out_.put(sep);
    out_.put(c.name);
    sep = ",";
  }
  out_.put('\n');
}

void CsvWriter::text(std::string_view s) {
  bool quote = false;
  for (char c : s) quote |= c == ',' || c == '"' || c == '\r' || c == '\n';
  if (!quote) {
    out_.put(s);
    return;
  }
  out_.put('"');
  for (char c : s) {
    if (c == '"') out_.put('"');
    out_.put(c);
  }
  out_.put('"');
}

void CsvWriter::row(const Row& r) {
  const std::vector<Value>& values = table_.values(r);
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out_.put(',');
    const Value& v = values[i];
    switch (v.encoding) {
      case Encoding::Empty:
        break;
      case Encoding::Text:
        text(v.text);
        break;
      case Encoding::Flag:
        out_.put(v.flag ? '1' : '0');
        break;
      default:
        putNumber(out_, v);
        break;
    }
  }
  out_.put('\n');
}
