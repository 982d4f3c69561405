// Rows as CSV (RFC 4180 quoting, a header line, LF line ends) for
// spreadsheets and scripts: one field for each column of the table.
#pragma once
#include <vector>

#include "column_table.h"
#include "export_row.h"
#include "output.h"

class CsvWriter : public RowSink {
 public:
  CsvWriter(Output& out, ColumnTable& table);
  void row(const Row& r) override;

 private:
  // The row's fields and line end at p; the end.
  static char* format(const std::vector<Value>& values, char* p);
  Output& out_;
  ColumnTable& table_;
  std::vector<char> scratch_;  // for a row too long to format in place
};
