// Rows as a GeoJSON FeatureCollection (RFC 7946: WGS 84, longitude before
// latitude) of Points, the row's fields as properties; rows without a
// position are left out and counted.
#pragma once
#include "columns.h"
#include "export_row.h"
#include "output.h"
#include "row_text.h"

class GeoJsonWriter : public RowSink {
 public:
  GeoJsonWriter(Output& out, const ChannelColumns& cols);
  void row(const Row& r) override;
  // Closes the collection.
  void finish();
  long leftOut() const { return leftOut_; }

 private:
  void key(const char* k);
  void text(const std::string& s);
  static std::string quoted(std::string_view s);
  CachedText file_, line_;
  Output& out_;
  const ChannelColumns& cols_;
  std::vector<std::string> keys_;  // the channel keys, quoted
  long features_ = 0;
  long leftOut_ = 0;
};
