/*
 * Writes readings as blank-separated text. The constructor fixes the column order and writes the
 * header; row() then follows the same columns_, so names and values line up. A missing value still
 * takes its place as a star.
 */
#include "xyz_writer.h"

#include <cstring>

std::string lineName(const Row& r) {
  // strnlen stops at the end of the array, so a name that fills it needs no closing zero.
  std::string s(r.line, strnlen(r.line, sizeof r.line));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return Output::utf8(s);
}

XyzWriter::XyzWriter(Output& out, ColumnTable& table, CrsChoice::Kind kind,
                     const std::string& system, const std::vector<std::string>& files)
    : out_(out), table_(table) {
  // Each system but Wgs84 gives X and Y; Wgs84 gives longitude before latitude.
  const bool planar = kind != CrsChoice::Kind::Wgs84;
  columns_ = {table.column(planar ? Coordinate::X : Coordinate::Longitude),
              table.column(planar ? Coordinate::Y : Coordinate::Latitude), table.column("station"),
              table.column("time")};
  for (size_t c = 0; c < table.channels(); ++c)
    columns_.push_back(static_cast<int>(table.firstChannel() + c));
  out_.put("/ Field logger survey:");
  for (const std::string& f : files) {
    out_.put(' ');
    out_.put(Output::utf8(f));
  }
  out_.put("\n/ Coordinates: ");
  out_.put(system);
  out_.put("\n/");
  for (int c : columns_) {
    out_.put(' ');
    out_.put(table.columns()[c].name);
  }
  out_.put('\n');
}

void XyzWriter::put(const Value& v) {
  if (v.encoding == Encoding::Empty)
    out_.put('*');
  else if (v.encoding == Encoding::Text)
    out_.put(v.text);
  else
    putNumber(out_, v);
}

void XyzWriter::row(const Row& r) {
  if (r.kind != RowKind::Reading || r.deleted) return;
  // The heading is written again when the rows come back to an earlier line.
  if (r.file != file_ || r.lineNumber != line_) {
    file_ = r.file;
    line_ = r.lineNumber;
    out_.put("Line ");
    const std::string name = lineName(r);
    // Quotes keep an empty name or one with blanks, such as "North 2", a single field.
    out_.put(name.empty() || name.find(' ') != std::string::npos ? "\"" + name + "\"" : name);
    out_.put('\n');
  }
  const std::vector<Value>& values = table_.values(r);
  const char* sep = "";
  for (int c : columns_) {
    out_.put(sep);
    sep = " ";
    put(values[c]);
  }
  out_.put('\n');
}
