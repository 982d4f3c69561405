// Rows as CSV (RFC 4180 quoting, a header line, LF line ends) for
// spreadsheets and scripts.
#pragma once
#include "columns.h"
#include "export_row.h"
#include "output.h"
#include "row_text.h"

class CsvWriter : public RowSink {
 public:
  CsvWriter(Output& out, const ChannelColumns& cols);
  void row(const Row& r) override;

 private:
  void text(const std::string& s);
  static std::string field(std::string_view s);  // quoted where it must be
  Output& out_;
  const ChannelColumns& cols_;
  CachedText file_, line_;
};
