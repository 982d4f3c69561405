// Rows as CSV (RFC 4180 quoting, a header line, LF line ends) for
// spreadsheets and scripts: one field for each column of the table.
#pragma once
#include <cstdint>
#include <vector>

#include "column_table.h"
#include "export_row.h"
#include "output.h"

class CsvWriter : public RowSink {
 public:
  CsvWriter(Output& out, ColumnTable& table);
  void row(const Row& r) override;

 private:
  // A number column's last number and its text.
  static constexpr size_t kRememberedText = 32;
  struct Remembered {
    double number = 0.0;
    Encoding encoding = Encoding::Empty;  // Empty: nothing remembered
    uint8_t length = 0;
    char text[kRememberedText];
  };
  struct Fields;

  Output& out_;
  ColumnTable& table_;
  std::vector<Remembered> last_;  // one a column
  std::vector<char> scratch_;     // for a row too long to format in place
};
