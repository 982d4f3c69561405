// The fields of a row as text, shared by the CSV and GeoJSON writers.
#pragma once
#include <string>

#include "columns.h"
#include "export_row.h"
#include "output.h"

const char* kindName(RowKind k);
const char* positionName(Position::How h);
// "2026-03-05" and "09:41:30.07" into out (no quoting needed).
void putDate(Output& out, const Row& r);
void putTime(Output& out, const Row& r);
// The channel value of a row for column `col`, when it has one.
bool channelValue(const Row& r, const ChannelColumns& cols, int col, float* v);
// All channel values of a row by column: has[col] says which are there.
constexpr int kMaxColumns = 6 * kModelCount;
void channelValues(const Row& r, const ChannelColumns& cols, float* values, bool* has);

// A text field made again only when its key changes (the file, the line).
struct CachedText {
  const void* file = nullptr;
  int line = -1;
  std::string text;
  template <class F>
  const std::string& get(const void* f, int l, std::string_view s, F make) {
    if (f != file || l != line) {
      file = f;
      line = l;
      text = make(s);
    }
    return text;
  }
};
