/*
 * Writes the readings as blank-separated text under a commented heading, with a Line record
 * wherever the file or line number changes. XyzSurvey must see the rows first: it finds which
 * channels hold values and the earliest date, from which the XyzWriter constructor fixes the
 * columns and the time origin. Heading and rows follow the same columns_ list, so names and values
 * stay in step.
 */
#include "xyz_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "file_walk.h"

std::string lineName(const Row& r) {
  // The name may fill its array with no terminating zero, so the array's size bounds the search.
  std::string s(r.line, strnlen(r.line, sizeof r.line));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return Output::utf8(s);
}

void XyzSurvey::row(const Row& r) {
  if (r.kind != RowKind::Reading || r.deleted) return;
  channels.resize(cols_.names().size());
  for (size_t c = 0; c < channels.size(); ++c) {
    float v;
    if (!channels[c] && channelValue(r, cols_, static_cast<int>(c), &v)) channels[c] = true;
  }
  if (r.hasTime && r.hasDate) {
    // A firstDay below 0 stands for no dated reading so far.
    const long day = static_cast<long>(r.at / kHundredthsPerDay);
    if (firstDay < 0 || day < firstDay) firstDay = day;
  }
}

XyzWriter::XyzWriter(Output& out, ColumnTable& table, CrsChoice::Kind kind,
                     const std::string& system, const std::vector<std::string>& files,
                     const XyzSurvey& survey)
    : out_(out),
      table_(table),
      firstDay_(std::max(0L, survey.firstDay)),
      dated_(survey.firstDay >= 0) {
  const bool planar = kind != CrsChoice::Kind::Wgs84;
  // The -1 marks the time, which row() works out itself instead of taking it from the table.
  columns_ = {table.column(planar ? Coordinate::X : Coordinate::Longitude),
              table.column(planar ? Coordinate::Y : Coordinate::Latitude), table.column("station"),
              -1};
  for (size_t c = 0; c < table.channels(); ++c)
    if (c < survey.channels.size() && survey.channels[c])
      columns_.push_back(static_cast<int>(table.firstChannel() + c));
  out_.put("/ Field logger survey:");
  for (const std::string& f : files) {
    out_.put(' ');
    out_.put(Output::utf8(f));
  }
  out_.put("\n/ Coordinates: ");
  out_.put(system);
  out_.put("\n/ Time: seconds since midnight");
  if (survey.firstDay >= 0) {
    int y, m, d;
    civilFromDays(survey.firstDay, &y, &m, &d);
    char b[48];
    std::snprintf(b, sizeof b, " at the start of %04d-%02d-%02d", y, m, d);
    out_.put(b);
  }
  out_.put(" (the logger's clock)\n/");
  for (int c : columns_) {
    out_.put(' ');
    out_.put(c < 0 ? std::string("time_s") : table.columns()[c].name);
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
  if (r.file != file_ || r.lineNumber != line_) {
    file_ = r.file;
    line_ = r.lineNumber;
    out_.put("Line ");
    const std::string name = lineName(r);
    // Quotes keep an empty name, or one with blanks, together as one field.
    out_.put(name.empty() || name.find(' ') != std::string::npos ? "\"" + name + "\"" : name);
    out_.put('\n');
  }
  const std::vector<Value>& values = table_.values(r);
  const char* sep = "";
  for (int c : columns_) {
    out_.put(sep);
    sep = " ";
    // Once a first day is known, a reading without a date gets * because its distance from that
    // day is unknown. The count runs on past midnight: one second into the second day is 86401.00.
    if (c >= 0)
      put(values[c]);
    else if (!r.hasTime || (dated_ && !r.hasDate))
      out_.put('*');
    else
      out_.putFixed(static_cast<double>(r.at - firstDay_ * kHundredthsPerDay) / 100.0, 2);
  }
  out_.put('\n');
}
