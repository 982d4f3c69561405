#include "csv_writer.h"

#include "row_text.h"

CsvWriter::CsvWriter(Output& out, const ChannelColumns& cols) : out_(out), cols_(cols) {
  out_.put("file,kind,deleted,line_no,line,direction,station,place,date,time");
  for (const std::string& n : cols_.names()) {
    out_.put(',');
    out_.put(n);
  }
  out_.put(
      ",dipole,gain,marker,comment,latitude,longitude,altitude_m,fix_quality,satellites,hdop,"
      "position\n");
}

std::string CsvWriter::field(std::string_view raw) {
  const std::string s = Output::utf8(raw);
  bool quote = false;
  for (char c : s) quote |= c == ',' || c == '"' || c == '\r' || c == '\n';
  if (!quote) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q.push_back('"');
    q.push_back(c);
  }
  return q + "\"";
}

void CsvWriter::text(const std::string& s) {
  out_.put(field(s));
}

void CsvWriter::row(const Row& r) {
  out_.put(file_.get(r.file, 0, r.file, field));
  out_.put(',');
  out_.put(kindName(r.kind));
  out_.put(r.deleted ? ",1," : ",0,");
  if (r.lineNumber > 0) {
    out_.putInt(r.lineNumber);
    out_.put(',');
    out_.put(line_.get(r.file, r.lineNumber, r.line, field));
  } else {
    out_.put(',');
  }
  out_.put(',');
  if (r.direction >= 'A' && r.direction <= 'Z')
    out_.put(r.direction);
  else if (r.direction != ' ')
    out_.put(field(std::string_view(&r.direction, 1)));
  out_.put(',');
  if (r.hasStation) out_.putRounded(r.station, 3);
  out_.put(',');
  if (r.place > 0) out_.putInt(r.place);
  out_.put(',');
  if (r.hasDate) putDate(out_, r);
  out_.put(',');
  if (r.hasTime) putTime(out_, r);
  float values[kMaxColumns];
  bool has[kMaxColumns];
  channelValues(r, cols_, values, has);
  for (size_t col = 0; col < cols_.names().size(); ++col) {
    out_.put(',');
    if (has[col]) out_.putFloat(values[col]);
  }
  out_.put(',');
  const bool reading = r.kind == RowKind::Reading;
  if (reading) out_.put(r.values.dip);
  out_.put(',');
  if (reading) out_.putInt(r.values.gain);
  out_.put(',');
  if (reading && r.model->hasStatus) out_.put(r.values.mkr == 'M' ? '1' : '0');
  out_.put(',');
  if (r.comment[0]) text(r.comment);
  const Position& p = r.position;
  if (p.how == Position::How::None) {
    out_.put(",,,,,,,\n");
    return;
  }
  out_.put(',');
  out_.putFixed(p.latitude, 8);
  out_.put(',');
  out_.putFixed(p.longitude, 8);
  out_.put(',');
  if (p.hasAltitude) out_.putFixed(p.altitude, 2);
  out_.put(',');
  out_.putInt(p.quality);
  out_.put(',');
  if (p.satellites >= 0) out_.putInt(p.satellites);
  out_.put(',');
  if (p.hdop >= 0) out_.putRounded(p.hdop, 2);
  out_.put(',');
  out_.put(positionName(p.how));
  out_.put('\n');
}
