/*
 * Writes each row as one GeoJSON feature straight to the output, holding no rows back. The
 * constructor opens the collection and prepares the key text of each column, row() adds a feature,
 * and finish() must be called once after the last row to close the JSON.
 */
#include "geojson_writer.h"

GeoJsonWriter::GeoJsonWriter(Output& out, ColumnTable& table) : out_(out), table_(table) {
  latitude_ = table.column(Coordinate::Latitude);
  longitude_ = table.column(Coordinate::Longitude);
  bool first = true;
  for (size_t i = 0; i < table_.columns().size(); ++i) {
    const Column& c = table_.columns()[i];
    if (static_cast<int>(i) == latitude_ || static_cast<int>(i) == longitude_) {
      // An empty key keeps keys_ in step with the table's columns and tells row() to leave this
      // one out of the properties.
      keys_.emplace_back();
      continue;
    }
    keys_.push_back((first ? "{\"" : ",\"") + c.name + "\":");
    first = false;
  }
  out_.put("{\"type\":\"FeatureCollection\",\"features\":[");
}

void GeoJsonWriter::text(const Value& v) {
  out_.put('"');
  // Plain text needs no escaping and goes out in one piece.
  if (v.plain) {
    out_.put(v.text);
    out_.put('"');
    return;
  }
  for (char c : v.text) {
    if (c == '"' || c == '\\') out_.put('\\');
    out_.put(c);  // texts of the table hold no control characters
  }
  out_.put('"');
}

void GeoJsonWriter::row(const Row& r) {
  const std::vector<Value>& values = table_.values(r);
  const Value& lat = values[latitude_];
  const Value& lon = values[longitude_];
  // The separator goes before each feature but the first, so no comma is left at the end.
  out_.put(features_++ ? ",\n" : "\n");
  if (lat.encoding == Encoding::Empty || lon.encoding == Encoding::Empty) {
    ++withoutGeometry_;
    out_.put("{\"type\":\"Feature\",\"geometry\":null,\"properties\":");
  } else {
    out_.put("{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[");
    // Longitude comes first, as RFC 7946 orders a position.
    putNumber(out_, lon);
    out_.put(',');
    putNumber(out_, lat);
    out_.put("]},\"properties\":");
  }
  for (size_t i = 0; i < values.size(); ++i) {
    if (keys_[i].empty()) continue;
    out_.put(keys_[i]);
    const Value& v = values[i];
    switch (v.encoding) {
      case Encoding::Empty:
        out_.put("null");
        break;
      case Encoding::Text:
        text(v);
        break;
      case Encoding::Flag:
        out_.put(v.flag ? "true" : "false");
        break;
      default:
        putNumber(out_, v);
        break;
    }
  }
  // Closes the properties, whose opening brace is part of the first key, and then the feature.
  out_.put("}}");
}

void GeoJsonWriter::finish() {
  out_.put(features_ ? "\n]}\n" : "]}\n");
}
