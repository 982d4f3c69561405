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

void CsvWriter::text(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) {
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
  if (r.file != file_) {
    file_ = r.file;
    fileField_ = Output::utf8(r.file);
  }
  text(fileField_);
  out_.put(',');
  out_.put(kindName(r.kind));
  out_.put(r.deleted ? ",1," : ",0,");
  if (r.lineNumber > 0) {
    out_.putInt(r.lineNumber);
    out_.put(',');
    text(Output::utf8(r.line));
  } else {
    out_.put(',');
  }
  out_.put(',');
  if (r.direction != ' ') text(Output::utf8(std::string(1, r.direction)));
  out_.put(',');
  if (r.hasStation) out_.putRounded(r.station, 3);
  out_.put(',');
  if (r.place > 0) out_.putInt(r.place);
  out_.put(',');
  if (r.hasDate) putDate(out_, r);
  out_.put(',');
  if (r.hasTime) putTime(out_, r);
  for (size_t col = 0; col < cols_.names().size(); ++col) {
    out_.put(',');
    float v;
    if (channelValue(r, cols_, static_cast<int>(col), &v)) out_.putFloat(v);
  }
  out_.put(',');
  const bool reading = r.kind == RowKind::Reading;
  if (reading) out_.put(r.values.dip);
  out_.put(',');
  if (reading) out_.putInt(r.values.gain);
  out_.put(',');
  if (reading && r.model->hasStatus) out_.put(r.values.mkr == 'M' ? '1' : '0');
  out_.put(',');
  text(Output::utf8(r.comment));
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
