#include "geojson_writer.h"

#include "row_text.h"

GeoJsonWriter::GeoJsonWriter(Output& out, const ChannelColumns& cols) : out_(out), cols_(cols) {
  for (const std::string& n : cols_.names()) keys_.push_back(",\"" + n + "\":");
  out_.put("{\"type\":\"FeatureCollection\",\"features\":[");
}

std::string GeoJsonWriter::quoted(std::string_view raw) {
  std::string q = "\"";
  for (char c : Output::utf8(raw)) {
    if (c == '"' || c == '\\') q.push_back('\\');
    q.push_back(c);  // utf8() leaves no control characters
  }
  return q + "\"";
}

void GeoJsonWriter::text(const std::string& s) {
  out_.put(quoted(s));
}

void GeoJsonWriter::row(const Row& r) {
  const Position& p = r.position;
  if (p.how == Position::How::None) {
    ++leftOut_;
    return;
  }
  out_.put(features_++ ? ",\n" : "\n");
  out_.put("{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[");
  out_.putFixed(p.longitude, 8);
  out_.put(',');
  out_.putFixed(p.latitude, 8);
  out_.put("]},\"properties\":{\"file\":");
  out_.put(file_.get(r.file, 0, r.file, quoted));
  out_.put(",\"kind\":\"");
  out_.put(kindName(r.kind));
  out_.put(r.deleted ? "\",\"deleted\":true" : "\",\"deleted\":false");
  out_.put(",\"line_no\":");
  if (r.lineNumber > 0) {
    out_.putInt(r.lineNumber);
    out_.put(",\"line\":");
    out_.put(line_.get(r.file, r.lineNumber, r.line, quoted));
  } else {
    out_.put("null,\"line\":null");
  }
  out_.put(",\"direction\":");
  if (r.direction != ' ')
    text(std::string(1, r.direction));
  else
    out_.put("null");
  out_.put(",\"station\":");
  if (r.hasStation)
    out_.putRounded(r.station, 3);
  else
    out_.put("null");
  out_.put(",\"place\":");
  if (r.place > 0)
    out_.putInt(r.place);
  else
    out_.put("null");
  out_.put(",\"date\":");
  if (r.hasDate) {
    out_.put('"');
    putDate(out_, r);
    out_.put('"');
  } else {
    out_.put("null");
  }
  out_.put(",\"time\":");
  if (r.hasTime) {
    out_.put('"');
    putTime(out_, r);
    out_.put('"');
  } else {
    out_.put("null");
  }
  float values[kMaxColumns];
  bool has[kMaxColumns];
  channelValues(r, cols_, values, has);
  for (size_t col = 0; col < keys_.size(); ++col) {
    out_.put(keys_[col]);
    if (has[col])
      out_.putFloat(values[col]);
    else
      out_.put("null");
  }
  const bool reading = r.kind == RowKind::Reading;
  out_.put(",\"dipole\":");
  if (reading) {
    out_.put('"');
    out_.put(r.values.dip);
    out_.put('"');
  } else {
    out_.put("null");
  }
  out_.put(",\"gain\":");
  if (reading)
    out_.putInt(r.values.gain);
  else
    out_.put("null");
  out_.put(",\"marker\":");
  if (reading && r.model->hasStatus)
    out_.put(r.values.mkr == 'M' ? "true" : "false");
  else
    out_.put("null");
  out_.put(",\"comment\":");
  if (r.kind == RowKind::Comment)
    text(r.comment);
  else
    out_.put("null");
  out_.put(",\"altitude_m\":");
  if (p.hasAltitude)
    out_.putFixed(p.altitude, 2);
  else
    out_.put("null");
  out_.put(",\"fix_quality\":");
  out_.putInt(p.quality);
  out_.put(",\"satellites\":");
  if (p.satellites >= 0)
    out_.putInt(p.satellites);
  else
    out_.put("null");
  out_.put(",\"hdop\":");
  if (p.hdop >= 0)
    out_.putRounded(p.hdop, 2);
  else
    out_.put("null");
  out_.put(",\"position\":\"");
  out_.put(positionName(p.how));
  out_.put("\"}}");
}

void GeoJsonWriter::finish() {
  out_.put(features_ ? "\n]}\n" : "]}\n");
}
