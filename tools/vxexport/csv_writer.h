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
  // The row's fields and line end at p; the end.
  char* format(const std::vector<Value>& values, char* p);
  // A Fixed or Rounded number at p, the end: the same number as the last
  // one of its column (an altitude, a dilution, a latitude along a line)
  // is copied from that one's text.
  static constexpr size_t kRememberedText = 32;
  struct Remembered {
    double number = 0.0;
    uint8_t decimals = 0;
    Encoding encoding = Encoding::Empty;  // Empty: nothing remembered
    uint8_t length = 0;
    char text[kRememberedText];
  };
  static char* number(char* p, const Value& v, Remembered& last);

  Output& out_;
  ColumnTable& table_;
  std::vector<Remembered> last_;  // one a column
  std::vector<char> scratch_;     // for a row too long to format in place
};
