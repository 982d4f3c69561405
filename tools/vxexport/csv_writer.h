// Rows as CSV (RFC 4180 quoting, a header line, LF line ends) for
// spreadsheets and scripts: one field for each column of the table.
#pragma once
#include "column_table.h"
#include "export_row.h"
#include "output.h"

class CsvWriter : public RowSink {
 public:
  CsvWriter(Output& out, ColumnTable& table);
  void row(const Row& r) override;

 private:
  void text(std::string_view s);  // quoted where it must be
  Output& out_;
  ColumnTable& table_;
};
