// Rows as CSV (RFC 4180 quoting, a header line, LF line ends) for
// spreadsheets and scripts.
#pragma once
#include "columns.h"
#include "export_row.h"
#include "output.h"

class CsvWriter : public RowSink {
 public:
  CsvWriter(Output& out, const ChannelColumns& cols);
  void row(const Row& r) override;

 private:
  void text(const std::string& s);
  Output& out_;
  const ChannelColumns& cols_;
  const char* file_ = nullptr;  // the file of the last row, and its field
  std::string fileField_;
};
