// The positioned readings of a survey in metres, kept whole for the writers
// that need all of them at once (the grid, the plan-view map): x and y, a
// value a channel column, the survey lines they lie on and the comments.
// Deleted readings are left out.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "columns.h"
#include "export_row.h"

class SurveyPoints : public RowSink {
 public:
  explicit SurveyPoints(const ChannelColumns& cols) : cols_(cols) {}
  void row(const Row& r) override;

  size_t size() const { return x.size(); }
  size_t columns() const { return cols_.names().size(); }
  // The value of column c at point i; NaN where the reading has none.
  float value(size_t i, size_t c) const {
    return c < values.size() && !values[c].empty() ? values[c][i] : NAN;
  }
  bool hasValues(size_t c) const { return c < values.size() && !values[c].empty(); }
  // Room for n points made ahead (pages untouched cost no memory), so that
  // the arrays are never copied while they grow.
  void reserve(size_t n) {
    x.reserve(n);
    y.reserve(n);
    reserved_ = n;
  }
  // Point i with value v in column c.
  void add(double px, double py, size_t c, float v);

  struct Line {
    std::string name;
    char direction = ' ';
    size_t first = 0, end = 0;  // its points
  };
  struct Note {
    double x = 0, y = 0;
    std::string text;
  };
  std::vector<double> x, y;
  // By column, a value a point; empty for a column no point has a value in.
  std::vector<std::vector<float>> values;
  std::vector<Line> lines;
  std::vector<Note> comments;

 private:
  void startColumn(size_t c);
  const ChannelColumns& cols_;
  size_t reserved_ = 0;
  const void* file_ = nullptr;
  int line_ = -1;
};
