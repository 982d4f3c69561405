#include "xyz_writer.h"

#include <cmath>
#include <cstring>

#include "row_text.h"

std::string lineName(const Row& r) {
  std::string s(r.line, strnlen(r.line, sizeof r.line));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return Output::utf8(s);
}

XyzWriter::XyzWriter(Output& out, const ChannelColumns& cols, CrsChoice::Kind kind,
                     const std::string& system, const std::vector<std::string>& files)
    : out_(out), cols_(cols), kind_(kind) {
  out_.put("/ Field logger survey:");
  for (const std::string& f : files) {
    out_.put(' ');
    out_.put(Output::utf8(f));
  }
  out_.put("\n/ Coordinates: ");
  out_.put(system);
  out_.put("\n/ ");
  switch (kind_) {
    case CrsChoice::Kind::Wgs84:
      out_.put("longitude latitude");
      break;
    case CrsChoice::Kind::Local:
      out_.put("x y");
      break;
    default:
      out_.put("easting northing");
  }
  out_.put(" station time");
  for (const std::string& n : cols_.names()) {
    out_.put(' ');
    out_.put(n);
  }
  out_.put('\n');
}

void XyzWriter::row(const Row& r) {
  if (r.kind != RowKind::Reading || r.deleted) return;
  if (r.file != file_ || r.lineNumber != line_) {
    file_ = r.file;
    line_ = r.lineNumber;
    out_.put("Line ");
    const std::string name = lineName(r);
    out_.put(name.empty() || name.find(' ') != std::string::npos ? "\"" + name + "\"" : name);
    out_.put('\n');
  }
  if (kind_ == CrsChoice::Kind::Wgs84) {
    if (r.position.how != Position::How::None) {
      out_.putFixed(r.position.longitude, 8);
      out_.put(' ');
      out_.putFixed(r.position.latitude, 8);
    } else {
      out_.put("* *");
    }
  } else if (r.planar.has) {
    out_.putRounded(r.planar.x, 3);
    out_.put(' ');
    out_.putRounded(r.planar.y, 3);
  } else {
    out_.put("* *");
  }
  out_.put(' ');
  if (r.hasStation)
    out_.putRounded(r.station, 3);
  else
    out_.put('*');
  out_.put(' ');
  if (r.hasTime)
    putTime(out_, r);
  else
    out_.put('*');
  float values[kMaxColumns];
  bool has[kMaxColumns];
  channelValues(r, cols_, values, has);
  for (size_t col = 0; col < cols_.names().size(); ++col) {
    out_.put(' ');
    if (has[col] && std::isfinite(values[col]))
      out_.putFloat(values[col]);
    else
      out_.put('*');
  }
  out_.put('\n');
}
